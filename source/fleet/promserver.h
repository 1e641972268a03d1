#ifndef VORKELL_PROMSERVER_H
#define VORKELL_PROMSERVER_H

// A Prometheus server (or a store that speaks its HTTP API) as the prometheus
// resource names it: its base URL, http or https, a user and password in it
// taken out as basic authentication.  "prom:9090" stands for
// "http://prom:9090".  The requests a fleet makes of it are built here.

#include "source/host/hostaddress.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vk {

// False for an address that is not http or https; shown is what a message
// prints, never with the password.  out.url is the base without a
// trailing slash.
bool parsePromServer(const std::string &resource, HostAddress &out, std::string &shown);

// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string percentEncoded(const std::string &text);

// base + "/api/v1/query?query=..."
std::string queryURL(const std::string &base, const std::string &promql);
// base + "/federate?match[]={instance="..."}": the latest sample of each of
// one machine's series, in the text format, with their own timestamps.
std::string federateURL(const std::string &base, const std::string &instance);

// A PromQL string literal: the text in double quotes, with \ and " escaped.
std::string promQuoted(const std::string &text);

// A file holding a bearer token, read again whenever it changes (its
// inode, size or modification time).  The token is only ever put in a
// header line, never in a message.
class TokenFile {
public:
  explicit TokenFile(const std::string &path) : path_(path) {}
  bool empty() const { return path_.empty(); }
  // The header lines the requests carry now: "Authorization: Bearer ..."
  // or none.  False when the file cannot be read, with why naming the
  // file and the system's reason.
  bool headers(std::vector<std::string> &out, std::string &why);

private:
  std::string path_;
  std::string token_;
  bool read_ = false;
  ino_t inode_ = 0;
  off_t size_ = -1;
  long long mtimeNs_ = -1;
};

} // namespace vk

#endif
