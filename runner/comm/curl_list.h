// A libcurl string list (curl_slist) owned for the length of one request.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

namespace portiva {

class CurlList {
  public:
    explicit CurlList(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) list_ = curl_slist_append(list_, l.c_str());
    }
    ~CurlList() { curl_slist_free_all(list_); }
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;

    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

}  // namespace portiva
