#include "source/host/hostaddress.h"

#include <cctype>

namespace vk {
namespace {

const char DEFAULT_PORT[] = "9100";
const char PATH[] = "/metrics";

std::string lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

std::string trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace((unsigned char)s[b]))
    b++;
  while (e > b && std::isspace((unsigned char)s[e - 1]))
    e--;
  return s.substr(b, e - b);
}

bool isPort(const std::string &s) {
  if (s.empty() || s.size() > 5)
    return false;
  for (char c : s)
    if (!std::isdigit((unsigned char)c))
      return false;
  long n = std::stol(s);
  return n >= 1 && n <= 65535;
}

bool isHostName(const std::string &s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (!std::isalnum((unsigned char)c) && c != '.' && c != '-' && c != '_')
      return false;
  return true;
}

bool isAddress6(const std::string &s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (!std::isxdigit((unsigned char)c) && c != ':' && c != '.' && c != '%')
      return false;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = (char)std::tolower((unsigned char)c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    int hi = i + 2 < s.size() && s[i] == '%' ? hexDigit(s[i + 1]) : -1;
    int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
    if (lo >= 0) {
      out += (char)(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// scheme://[user[:password]@]hostport[/path...] taken apart: the address
// without the user part in url, the host alone in name.
void splitURL(const std::string &value, size_t schemeEnd, HostAddress &out) {
  size_t authStart = schemeEnd + 3;
  size_t authEnd = value.find_first_of("/?#", authStart);
  if (authEnd == std::string::npos)
    authEnd = value.size();
  std::string authority = value.substr(authStart, authEnd - authStart);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string userinfo = authority.substr(0, at);
    size_t colon = userinfo.find(':');
    out.user = percentDecoded(userinfo.substr(0, colon));
    if (colon != std::string::npos)
      out.password = percentDecoded(userinfo.substr(colon + 1));
    out.hasCredentials = true;
    authority = authority.substr(at + 1);
  }
  out.url = value.substr(0, authStart) + authority + value.substr(authEnd);
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    out.name = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    out.name = authority.substr(0, authority.find(':'));
  }
}

} // namespace

std::string notHttpMessage(const std::string &shown) {
  return "vorkell: the host must be an http or https address: " + shown;
}

bool parseHostAddress(const std::string &resource, HostAddress &out, std::string &shown) {
  out = HostAddress();
  std::string value = trimmed(resource);
  size_t sep = value.find("://");
  if (sep != std::string::npos) {
    splitURL(value, sep, out);
    std::string scheme = lower(value.substr(0, sep));
    shown = out.url;
    return (scheme == "http" || scheme == "https") && !out.name.empty();
  }
  shown = value;
  std::string host, port = DEFAULT_PORT;
  if (!value.empty() && value[0] == '[') {
    size_t close = value.find(']');
    if (close == std::string::npos)
      return false;
    host = value.substr(1, close - 1);
    std::string rest = value.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':')
        return false;
      port = rest.substr(1);
    }
    if (!isAddress6(host))
      return false;
  } else if (value.find(':') != value.rfind(':')) {
    host = value; // an IPv6 address without brackets takes the default port
    if (!isAddress6(host))
      return false;
  } else {
    size_t colon = value.find(':');
    host = value.substr(0, colon);
    if (colon != std::string::npos)
      port = value.substr(colon + 1);
    if (!isHostName(host))
      return false;
  }
  if (!isPort(port))
    return false;
  bool six = host.find(':') != std::string::npos;
  out.name = host;
  out.url = "http://" + (six ? "[" + host + "]" : host) + ":" + port + PATH;
  shown = out.url;
  return true;
}

} // namespace vk
