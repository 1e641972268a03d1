#ifndef VORKELL_CURLAPI_H
#define VORKELL_CURLAPI_H

// libcurl is opened only when another machine is read: a plain window
// never maps it, nor the dozens of libraries it pulls in.

#include <curl/curl.h>

#include <string>

namespace vk {

struct CurlApi {
  CURLcode (*global_init)(long flags);
  CURL *(*easy_init)();
  void (*easy_cleanup)(CURL *);
  CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
  const char *(*easy_strerror)(CURLcode);
  CURLM *(*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM *);
  CURLMcode (*multi_setopt)(CURLM *, CURLMoption, ...);
  CURLMcode (*multi_add_handle)(CURLM *, CURL *);
  CURLMcode (*multi_remove_handle)(CURLM *, CURL *);
  CURLMcode (*multi_socket_action)(CURLM *, curl_socket_t, int, int *);
  CURLMsg *(*multi_info_read)(CURLM *, int *);
  const char *(*multi_strerror)(CURLMcode);
  curl_slist *(*slist_append)(curl_slist *, const char *);
  void (*slist_free_all)(curl_slist *);
};

// The table, loaded and curl_global_init'ed on the first call; null when
// the library cannot be loaded, with the loader's words in `why`.
const CurlApi *curlApi(std::string &why);

} // namespace vk

#endif
