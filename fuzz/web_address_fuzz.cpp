// The web-address check against libcurl: every address the check takes, libcurl's own parser
// takes too, with the same scheme, host and port.

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/services/http.h"

using namespace lumisa;

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7F could be as plain char.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct Url {
  CURLU* h = curl_url();
  ~Url() { curl_url_cleanup(h); }
  std::string part(CURLUPart which, unsigned flags = 0) const {
    char* out = nullptr;
    if (curl_url_get(h, which, &out, flags) != CURLUE_OK) return "<none>";
    std::string s = out;
    curl_free(out);
    return s;
  }
};

// IPv6 addresses are compared as addresses: libcurl writes them in their shortest form.
bool same_host(const std::string& theirs, const std::string& ours) {
  // Both hosts must be in brackets to be compared as addresses; [::1] and [0:0:0:0:0:0:0:1] give
  // the same 16 bytes. If only one is bracketed, the text comparison below finds them different.
  if (ours.size() > 2 && ours.front() == '[' && theirs.size() > 2 && theirs.front() == '[') {
    in6_addr a{}, b{};
    return inet_pton(AF_INET6, ours.substr(1, ours.size() - 2).c_str(), &a) == 1 &&
           inet_pton(AF_INET6, theirs.substr(1, theirs.size() - 2).c_str(), &b) == 1 &&
           std::memcmp(&a, &b, sizeof a) == 0;
  }
  return lower(theirs) == lower(ours);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  const auto ours = platform::parse_web_address(url);
  // The check runs one way only: an address refused here may still be acceptable to libcurl.
  if (!ours) return 0;
  Url theirs;
  const CURLUcode rc = curl_url_set(theirs.h, CURLUPART_URL, url.c_str(), 0);
  fuzz::require(rc == CURLUE_OK, "taken here, refused by libcurl (" +
                                     std::string(curl_url_strerror(rc)) + "): " + url);
  // Only libcurl's side is lowered, so the parsed scheme must already be in lower case.
  fuzz::require(lower(theirs.part(CURLUPART_SCHEME)) == ours->scheme,
                "another scheme for libcurl: " + url);
  fuzz::require(same_host(theirs.part(CURLUPART_HOST), ours->host),
                "another host for libcurl (" + theirs.part(CURLUPART_HOST) + " vs " + ours->host +
                    "): " + url);
  // The flag makes libcurl give the scheme's default when the address names no port, so https
  // without a port reads as 443 and ours must have filled in the same number.
  const std::string port = theirs.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  fuzz::require(port == std::to_string(ours->port), "another port for libcurl (" + port + " vs " +
                                                        std::to_string(ours->port) + "): " + url);
  return 0;
}
