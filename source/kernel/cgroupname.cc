#include "source/kernel/cgroupname.h"

static bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

static bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

static bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A container's id as the engines write it: 64 hexadecimal digits (a
// shorter one still makes a short id).
static const size_t SHORT_ID = 12;
static bool isContainerId(std::string_view s) {
  if (s.size() < SHORT_ID || s.size() > 64)
    return false;
  for (char c : s)
    if (!isHexDigit(c))
      return false;
  return true;
}

// The engines' scopes, each its prefix before the id.
static const std::string_view ENGINE_PREFIXES[] = {"docker-", "libpod-", "cri-containerd-",
                                                   "crio-"};

// The id of an engine's scope, or "" when name is none.
static std::string_view containerId(std::string_view name) {
  if (isContainerId(name))
    return name;
  if (!endsWith(name, ".scope"))
    return "";
  std::string_view stem = name.substr(0, name.size() - 6);
  for (std::string_view prefix : ENGINE_PREFIXES)
    if (startsWith(stem, prefix) && isContainerId(stem.substr(prefix.size())))
      return stem.substr(prefix.size());
  return "";
}

static bool isApp(std::string_view name) {
  if (startsWith(name, "app-"))
    return endsWith(name, ".scope") || endsWith(name, ".service");
  return (startsWith(name, "snap.") || startsWith(name, "flatpak-")) && endsWith(name, ".scope");
}

CgroupKind cgroupKindOf(std::string_view name) {
  if (isApp(name))
    return CgroupKind::App;
  if (!containerId(name).empty() ||
      (startsWith(name, "machine-") && endsWith(name, ".scope") && name.size() > 14))
    return CgroupKind::Container;
  if (endsWith(name, ".service") && name.size() > 8)
    return CgroupKind::Service;
  return CgroupKind::Other;
}

static int hexValue(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// systemd's escapes of unit names: \x2d for a '-' that is part of a name.
static std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && isHexDigit(s[i + 2]) &&
        isHexDigit(s[i + 3])) {
      char c = (char)(hexValue(s[i + 2]) * 16 + hexValue(s[i + 3]));
      // A control character or NUL stays written as it was.
      if ((unsigned char)c >= 0x20 && c != 0x7f) {
        out += c;
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The last part of a reverse domain name ("org.mozilla.firefox"): at least
// three parts, the first of letters; anything else stays whole
// ("python3.11").
static std::string_view shortAppId(std::string_view id) {
  size_t first = id.find('.'), last = id.rfind('.');
  if (first == std::string_view::npos || first == last || last + 1 == id.size() || first == 0)
    return id;
  for (size_t i = 0; i < first; i++)
    if (!((id[i] >= 'a' && id[i] <= 'z') || (id[i] >= 'A' && id[i] <= 'Z')))
      return id;
  return id.substr(last + 1);
}

// app[-<launcher>]-<id>-<random>.scope and app[-<launcher>]-<id>[@<random>].service:
// an id's own dashes are escaped, so a dash left after the random part is
// gone ends the launcher.
static std::string appTitle(std::string_view name) {
  bool scope = endsWith(name, ".scope");
  std::string_view s = name.substr(0, name.size() - (scope ? 6 : 8));
  if (startsWith(s, "snap.")) {
    s.remove_prefix(5);
    return unescape(s.substr(0, s.find('.')));
  }
  s.remove_prefix(startsWith(s, "app-") ? 4 : 8); // "app-" or "flatpak-"
  if (scope) {
    size_t dash = s.rfind('-');
    if (dash != std::string_view::npos && dash > 0)
      s = s.substr(0, dash);
  } else {
    size_t at = s.rfind('@');
    if (at != std::string_view::npos && at > 0)
      s = s.substr(0, at);
  }
  size_t dash = s.find('-');
  if (dash != std::string_view::npos && dash + 1 < s.size())
    s.remove_prefix(dash + 1);
  std::string id = unescape(s);
  return std::string(shortAppId(id));
}

static std::string titleOf(std::string_view name, CgroupKind kind) {
  switch (kind) {
  case CgroupKind::App:
    return appTitle(name);
  case CgroupKind::Service:
    return std::string(name.substr(0, name.size() - 8));
  case CgroupKind::Container: {
    std::string_view id = containerId(name);
    if (!id.empty())
      return std::string(id.substr(0, SHORT_ID));
    return unescape(name.substr(8, name.size() - 14)); // machine-<name>.scope
  }
  case CgroupKind::Other:
    break;
  }
  return std::string(name);
}

std::string cgroupTitle(std::string_view name, CgroupKind kind) {
  std::string title = titleOf(name, kind);
  return title.empty() ? std::string(name) : title;
}
