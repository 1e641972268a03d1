#ifndef VORKELL_HOSTADDRESS_H
#define VORKELL_HOSTADDRESS_H

// The host resource turned into the address of its node exporter:
//   box                  http://box:9100/metrics
//   box:9200             http://box:9200/metrics
//   [::1] or ::1         http://[::1]:9100/metrics
//   http://..., https:// used as it stands (scheme in any case); without a
//                        path, the exporter's /metrics
// A user and password in the address (user:password@box, or in a whole
// address) are taken out of it: they go to the server as basic
// authentication and never into a message.

#include <string>

namespace vk {

struct HostAddress {
  std::string url;      // what is fetched and shown, without user and password
  std::string user;     // percent-decoded; empty when none
  std::string password;
  bool hasCredentials = false;
  std::string name;     // the host alone, for the window's title
  // Where the request goes when it is not url: a server's federation
  // endpoint for one of the machines it scrapes, url then naming the
  // machine in messages.
  std::string target;
};

// False for an address that is not http or https (another scheme, a bad
// port, a path without the scheme); shown is then what the message prints,
// without any user or password, and why, when asked for, says what is
// wrong where more can be said ("the port must be a number from 1 to
// 65535"), else "".
bool parseHostAddress(const std::string &resource, HostAddress &out, std::string &shown,
                      std::string *why = nullptr);

// "vorkell: the host must be an http or https address: " and shown, then
// ": " and why when there is one.
std::string notHttpMessage(const std::string &shown, const std::string &why = "");

} // namespace vk

#endif
