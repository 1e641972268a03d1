/*
 * Opens libcurl at run time and fills a table of function pointers through which it is called. The
 * first call of curlApi does the loading, the symbol lookup and the global initialisation, in that
 * order; later calls return the same table or the same failure.
 */
#include "source/host/curlapi.h"

#include <dlfcn.h>

namespace vk {

namespace {

// F is deduced from the table's field, and the cast hides any mismatch: the compiler cannot check
// that the name given belongs to that field's signature.
template <typename F> bool resolve(void *lib, const char *name, F &fn, std::string &why) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) {
    // Kept in a variable because reading dlerror clears it: a second call would return null.
    const char *e = dlerror();
    why = e ? e : std::string("libcurl.so.4: no ") + name;
  }
  return fn != nullptr;
}

bool load(CurlApi &api, std::string &why) {
  // RTLD_NOW makes an unresolved function fail here, with a message, and not in the middle of a
  // transfer.
  void *lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char *e = dlerror();
    why = e ? e : "libcurl.so.4: cannot be loaded";
    return false;
  }
  // Kept open for the rest of the run: handles live until the end.
  bool ok = resolve(lib, "curl_global_init", api.global_init, why) &&
            resolve(lib, "curl_easy_init", api.easy_init, why) &&
            resolve(lib, "curl_easy_cleanup", api.easy_cleanup, why) &&
            resolve(lib, "curl_easy_setopt", api.easy_setopt, why) &&
            resolve(lib, "curl_easy_getinfo", api.easy_getinfo, why) &&
            resolve(lib, "curl_easy_strerror", api.easy_strerror, why) &&
            resolve(lib, "curl_multi_init", api.multi_init, why) &&
            resolve(lib, "curl_multi_cleanup", api.multi_cleanup, why) &&
            resolve(lib, "curl_multi_setopt", api.multi_setopt, why) &&
            resolve(lib, "curl_multi_add_handle", api.multi_add_handle, why) &&
            resolve(lib, "curl_multi_remove_handle", api.multi_remove_handle, why) &&
            resolve(lib, "curl_multi_socket_action", api.multi_socket_action, why) &&
            resolve(lib, "curl_multi_info_read", api.multi_info_read, why) &&
            resolve(lib, "curl_multi_strerror", api.multi_strerror, why) &&
            resolve(lib, "curl_slist_append", api.slist_append, why) &&
            resolve(lib, "curl_slist_free_all", api.slist_free_all, why);
  // The chain stops at the first missing symbol, so why names that one.
  if (!ok)
    return false;
  // Once per process, before any handle; the program has one thread.
  CURLcode c = api.global_init(CURL_GLOBAL_DEFAULT);
  if (c != CURLE_OK) {
    why = api.easy_strerror(c);
    return false;
  }
  return true;
}

} // namespace

const CurlApi *curlApi(std::string &why) {
  static CurlApi api;
  static std::string failure;
  // Runs once, after api and failure exist, since load writes to both. A failure is remembered and
  // not retried for the rest of the run.
  static const bool loaded = load(api, failure);
  if (!loaded) {
    why = failure;
    return nullptr;
  }
  return &api;
}

} // namespace vk
