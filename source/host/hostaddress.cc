/*
 * Takes a typed host apart into the URL to fetch, the bare host name and the credentials.
 * parseHostAddress trims the text and parseAddress picks one of two paths: text with "://" goes
 * through splitURL, other text through splitBare, which fills in scheme, port and path. On both
 * paths userinfoEnd and takeUserinfo cut the user part out before shown is set, so a refusal can
 * be printed without the password. A refusal is a false return, with why filled only where there
 * is more to say.
 */
#include "source/host/hostaddress.h"

#include <cctype>

namespace vk {
namespace {

const char DEFAULT_PORT[] = "9100";
const char PATH[] = "/metrics";

// The cast to unsigned char is needed because tolower, like isspace and isdigit below, is
// undefined for negative values, which a plain char may hold for bytes above 127.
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

// The limit of five characters comes before stol, so the conversion can neither throw nor
// overflow. Leading zeros pass: "00080" is 80, while "0" and "65536" fail the range test.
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

// Checks the characters only, not the grouping. The dot lets in forms such as ::ffff:10.0.0.1.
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

// Turns "a%2Fb" into "a/b": 2 * 16 + 15 is 47, the slash. A "%" without two hex digits after it is
// copied as it stands, so "50%" stays "50%".
std::string percentDecoded(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    // The bound i + 2 < size guarantees that both digits exist before either is read.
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

// user[:password] into the address's credentials.
void takeUserinfo(const std::string &userinfo, HostAddress &out) {
  // The split is at the first colon and comes before decoding, so a password may hold further
  // colons and a user name may hold one written %3A. Without a colon, substr takes the whole text
  // as the user.
  size_t colon = userinfo.find(':');
  out.user = percentDecoded(userinfo.substr(0, colon));
  if (colon != std::string::npos)
    out.password = percentDecoded(userinfo.substr(colon + 1));
  out.hasCredentials = true;
}

// Where the user part of text ends (at its last '@' before any '?' or '#'),
// or npos when it has none.  An '@' after a '/' is a path's unless a
// password (a ':') stands before that '/': then the password holds a '/',
// which must be written %2F, and the address is refused.
size_t userinfoEnd(const std::string &text, size_t from, bool &slashInPassword) {
  // An '@' in a query or fragment is not a user part, so the backward search starts at the first
  // '?' or '#'.
  size_t end = text.find_first_of("?#", from);
  size_t at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
  slashInPassword = false;
  if (at == std::string::npos || at < from)
    return std::string::npos;
  size_t slash = text.find('/', from);
  // npos is the largest size_t, so text without a slash skips this block. In "user:pa/ss@box" the
  // text between colon and slash is "pa", no port, so the slash belongs to the password; in
  // "box:9100/a@b" it is a port, so the '@' is the path's.
  if (slash < at) {
    // box/a@b and box:9100/a@b: a path.
    size_t colon = text.find(':', from);
    if (colon == std::string::npos || colon > slash ||
        isPort(text.substr(colon + 1, slash - colon - 1)))
      return std::string::npos;
    slashInPassword = true;
  }
  return at;
}

const char SLASH_IN_PASSWORD[] = "a / in the password must be written %2F";

// scheme://[user[:password]@]hostport[/path...] taken apart: the address
// without the user part in url, the host alone in name.  An empty path is
// the exporter's.
bool splitURL(const std::string &value, size_t schemeEnd, HostAddress &out, std::string &why) {
  size_t authStart = schemeEnd + 3;
  bool slashInPassword;
  size_t at = userinfoEnd(value, authStart, slashInPassword);
  size_t hostStart = authStart;
  if (at != std::string::npos) {
    takeUserinfo(value.substr(authStart, at - authStart), out);
    hostStart = at + 1;
  }
  size_t authEnd = value.find_first_of("/?#", hostStart);
  if (authEnd == std::string::npos)
    authEnd = value.size();
  std::string authority = value.substr(hostStart, authEnd - hostStart);
  std::string rest = value.substr(authEnd);
  std::string scheme = lower(value.substr(0, schemeEnd));
  if ((scheme == "http" || scheme == "https") && (rest.empty() || rest[0] != '/'))
    rest = PATH + rest;
  out.url = value.substr(0, authStart) + authority + rest;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    // For "[::1]:9200" the bracket closes at 4, and 3 characters from position 1 give "::1".
    out.name = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    out.name = authority.substr(0, authority.find(':'));
  }
  // Refused only now, after out.url is built, because the caller prints that URL in its message.
  if (slashInPassword) {
    why = SLASH_IN_PASSWORD;
    return false;
  }
  return true;
}

// host, host:port, [v6]:port or a bare v6 address; why names the fault.
bool splitBare(const std::string &value, std::string &host, std::string &port,
               std::string &why) {
  port = DEFAULT_PORT;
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
  // "box:9200/x" leaves "9200/x" as the port; a valid number before the slash shows that a path
  // was meant, which earns a more exact reason. The value quoted has already lost its user part.
  size_t slash = port.find('/');
  if (slash != std::string::npos && isPort(port.substr(0, slash))) {
    why = "a path needs the whole address, as http://" + value;
    return false;
  }
  if (!isPort(port)) {
    // Only a short run of digits, such as 70000, gets the range as its reason; an empty port or
    // one with letters is refused without one.
    if (!port.empty() && port.size() < 12 &&
        port.find_first_not_of("0123456789") == std::string::npos)
      why = "the port must be a number from 1 to 65535";
    return false;
  }
  return true;
}

bool parseAddress(const std::string &value, HostAddress &out, std::string &shown,
                  std::string &why) {
  size_t sep = value.find("://");
  if (sep != std::string::npos) {
    bool whole = splitURL(value, sep, out, why);
    const std::string scheme = lower(value.substr(0, sep));
    shown = out.url;
    return whole && (scheme == "http" || scheme == "https") && !out.name.empty();
  }
  // A user part before a bare host is taken out as in a whole address, so
  // that neither it nor its password is shown.
  bool slashInPassword;
  size_t at = userinfoEnd(value, 0, slashInPassword);
  std::string bare = at == std::string::npos ? value : value.substr(at + 1);
  if (at != std::string::npos)
    takeUserinfo(value.substr(0, at), out);
  shown = bare;
  if (slashInPassword) {
    why = SLASH_IN_PASSWORD;
    return false;
  }
  std::string host, port;
  if (!splitBare(bare, host, port, why))
    return false;
  bool six = host.find(':') != std::string::npos;
  out.name = host;
  out.url = "http://" + (six ? "[" + host + "]" : host) + ":" + port + PATH;
  shown = out.url;
  return true;
}

} // namespace

std::string notHttpMessage(const std::string &shown, const std::string &why) {
  std::string m = "vorkell: the host must be an http or https address: " + shown;
  return why.empty() ? m : m + ": " + why;
}

bool parseHostAddress(const std::string &resource, HostAddress &out, std::string &shown,
                      std::string *why) {
  // Starts from an empty address so that nothing of an earlier parse remains. After a refusal out
  // may still be partly filled, so the return value decides whether it may be used.
  out = HostAddress();
  std::string reason;
  bool ok = parseAddress(trimmed(resource), out, shown, reason);
  if (why)
    *why = reason;
  return ok;
}

} // namespace vk
