/*
 * Builds what is sent to a Prometheus server: its base address, the URLs for queries and
 * federation, and the bearer token header. The URL builders append their paths straight to the
 * base, so they rely on parsePromServer having removed its trailing slashes. TokenFile keeps the
 * last token read and goes back to the file when its stat data differ.
 */
#include "source/fleet/promserver.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vk {

bool parsePromServer(const std::string &resource, HostAddress &out, std::string &shown) {
  std::string value = resource;
  size_t b = value.find_first_not_of(" \t");
  size_t e = value.find_last_not_of(" \t");
  value = b == std::string::npos ? "" : value.substr(b, e - b + 1);
  if (value.find("://") == std::string::npos)
    value = "http://" + value;
  if (!parseHostAddress(value, out, shown))
    return false;
  // The exporter's path, which an address without one takes, is no part
  // of a server's base.
  const std::string exporterPath = "/metrics";
  // The suffix goes only if the resource did not contain it itself; a path that was written out
  // stays. The size test keeps the subtraction from wrapping below zero.
  if (value.find(exporterPath) == std::string::npos && out.url.size() > exporterPath.size() &&
      out.url.compare(out.url.size() - exporterPath.size(), exporterPath.size(), exporterPath) == 0)
    out.url.erase(out.url.size() - exporterPath.size());
  while (!out.url.empty() && out.url.back() == '/')
    out.url.pop_back();
  shown = out.url;
  return true;
}

std::string percentEncoded(const std::string &text) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would break isalnum and index outside HEX. The two halves of
  // the byte pick the digits: '{' is 0x7B, so 7 and 11 give "%7B".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::string queryURL(const std::string &base, const std::string &promql) {
  return base + "/api/v1/query?query=" + percentEncoded(promql);
}

std::string promQuoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"')
      out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string federateURL(const std::string &base, const std::string &instance) {
  // Quoting comes before encoding, so that the escapes are encoded too: box1:9100 ends as
  // %7Binstance%3D%22box1%3A9100%22%7D. The brackets of match[] are already encoded in the
  // literal.
  return base + "/federate?match%5B%5D=" + percentEncoded("{instance=" + promQuoted(instance) + "}");
}

bool TokenFile::headers(std::vector<std::string> &out, std::string &why) {
  out.clear();
  if (path_.empty())
    return true;
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) {
    why = path_ + ": " + std::strerror(errno);
    return false;
  }
  // Nanoseconds tell apart two writes of the same size within one second, as far as the file
  // system records them.
  long long mtime = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  // The inode catches a file replaced by renaming another over it. The remembered values are set
  // only after a read, so a file that could not be opened is tried again on the next call.
  if (!read_ || st.st_ino != inode_ || st.st_size != size_ || mtime != mtimeNs_) {
    std::ifstream in(path_);
    if (!in) {
      why = path_ + ": " + std::strerror(errno);
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string t = text.str();
    // One line: blanks and line ends around it are no part of the token,
    // and nothing after its first line may reach a header.
    size_t b = t.find_first_not_of(" \t\r\n");
    t = b == std::string::npos ? "" : t.substr(b);
    t = t.substr(0, t.find_first_of("\r\n"));
    size_t e = t.find_last_not_of(" \t");
    token_ = e == std::string::npos ? "" : t.substr(0, e + 1);
    read_ = true;
    inode_ = st.st_ino;
    size_ = st.st_size;
    mtimeNs_ = mtime;
  }
  if (!token_.empty())
    out.push_back("Authorization: Bearer " + token_);
  return true;
}

} // namespace vk
