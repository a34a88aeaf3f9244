#include <curl/curl.h>

#include <cstdlib>

#include "oc.h"

namespace oc {

void curl_tls(CURL* h) {
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  const char* ca = getenv("SSL_CERT_FILE");
  if (ca && *ca) curl_easy_setopt(h, CURLOPT_CAINFO, ca);
}

}  // namespace oc
