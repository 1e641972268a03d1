// The meter table and what is built from it.  The default text, the option
// table and the help are compared byte for byte with copies of them as they
// are shipped: resource files, the installed app-defaults file and scripts
// that call the program depend on every spelling and on the order.  A new
// meter adds its lines to these copies.

#include <gtest/gtest.h>

#include "app/metertable.h"
#include "support/harness.h"

#include <dirent.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string fixture(const char *name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/vocabulary/" + name);
}

const char *kindName(XrmOptionKind kind) {
  switch (kind) {
  case XrmoptionNoArg:
    return "NoArg";
  case XrmoptionSepArg:
    return "SepArg";
  case XrmoptionResArg:
    return "ResArg";
  default:
    return "other";
  }
}

TEST(MeterTable, BuildsTheShippedDefaultTextOptionsAndHelp) {
  EXPECT_EQ(defaultResourceText(), fixture("defaults"));
  EXPECT_EQ(usageText(), fixture("usage"));
  std::string options;
  for (const XrmOptionDescRec &o : commandLineOptions()) {
    options += std::string(o.option) + " " + o.specifier + " " + kindName(o.argKind);
    if (o.value)
      options += std::string(" ") + (const char *)o.value;
    options += "\n";
  }
  EXPECT_EQ(options, fixture("options"));
}

// Each key belongs to one row, and each option word to one option, so
// that neither the text nor the command line can say one thing twice.
TEST(MeterTable, KeysAndOptionWordsAreEachSpeltOnce) {
  std::map<std::string, std::string> owner;
  for (const MeterDescriptor *row : meterDescriptors())
    for (const MeterKey &key : row->keys) {
      if (key.kind == MeterKey::Note)
        continue;
      std::string name = meterKeyName(*row, key);
      auto [it, fresh] = owner.emplace(name, row->name);
      EXPECT_TRUE(fresh) << name << " in " << row->name << " and " << it->second;
    }
  std::set<std::string> options;
  for (const XrmOptionDescRec &o : commandLineOptions())
    EXPECT_TRUE(options.insert(o.option).second) << o.option << " twice";
}

// A switch option stores under a key the row has a default line for, and
// so does every value option: an option for a key without a default would
// be the only way to set it.
TEST(MeterTable, EveryOptionSetsAKeyWithADefault) {
  for (const MeterDescriptor *row : meterDescriptors()) {
    std::set<std::string> keys;
    bool hasSwitch = false;
    for (const MeterKey &key : row->keys) {
      keys.insert(meterKeyName(*row, key));
      hasSwitch = hasSwitch || key.kind == MeterKey::Switch;
    }
    if (*row->switches) {
      EXPECT_TRUE(hasSwitch) << row->name << " has switch options but no switch line";
    }
    for (const MeterOption &o : row->options)
      EXPECT_EQ(keys.count(o.key), 1u) << o.spellings << " sets " << o.key;
  }
}

// Every meter's file exports its descriptor, and the list names each once:
// a meter whose line was forgotten would have no switch, no default lines
// and no rows.
TEST(MeterTable, ListsEveryDescriptorTheMetersExportOnce) {
  const std::string dir = std::string(VORKELL_SOURCE_DIR) + "/meters";
  const std::regex exported(R"re(extern const MeterDescriptor (\w+);)re");
  std::set<std::string> declared;
  DIR *d = opendir(dir.c_str());
  ASSERT_TRUE(d) << dir;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 3 || name.compare(name.size() - 2, 2, ".h") != 0)
      continue;
    std::string text = vk::readFile(dir + "/" + name);
    for (std::sregex_iterator i(text.begin(), text.end(), exported), end; i != end; ++i)
      EXPECT_TRUE(declared.insert((*i)[1]).second) << (*i)[1] << " twice";
  }
  closedir(d);
  std::set<const MeterDescriptor *> listed;
  std::set<std::string> names;
  size_t making = 0;
  for (const MeterDescriptor *m : meterDescriptors()) {
    EXPECT_TRUE(listed.insert(m).second) << m->name << " listed twice";
    EXPECT_TRUE(names.insert(m->name).second) << "two descriptors named " << m->name;
    making += m->make != nullptr;
  }
  EXPECT_GE(declared.size(), 18u);
  EXPECT_EQ(making, declared.size()) << "descriptors that make meters, and those the meters export";
}

} // namespace
