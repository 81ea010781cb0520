// libcurl, loaded on the first sign-in call: a run that makes none maps no HTTPS stack. The
// header gives the types and constants; the functions come from the loaded library.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace orvel::signin {

struct CurlApi {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_duphandle) easy_duphandle;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Loads and initialises libcurl once per process; null when it cannot be loaded, lacks a
// function or fails to initialise. Any thread.
[[nodiscard]] const CurlApi* curl_api();

// Owners of libcurl handles; only made once curl_api() has succeeded.
struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_api()->easy_cleanup(handle); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* handle) const { curl_api()->multi_cleanup(handle); }
};
struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_api()->slist_free_all(list); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

}  // namespace orvel::signin
