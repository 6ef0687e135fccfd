/*
 * Decides by text alone whether a string is an http or https address with a plausible host and
 * port. Control bytes and the scheme are checked first, then the authority is cut out, stripped of
 * user info and split into host and port, each refusal returning at once. Nothing is resolved or
 * decoded.
 */
#include "platform/http.h"

#include <algorithm>
#include <cctype>

namespace lumisa::platform {

namespace {

// Only `s` is lowered, so `prefix` must already be lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// Bytes from 0x80 up pass, which lets a host name in unescaped UTF-8 through.
bool host_char(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c >= 0x80;
}

}  // namespace

bool is_web_address(std::string_view url) {
  // Spaces and control bytes are how an address smuggles a second argument or a header into
  // whatever receives it; a well-formed address has them escaped.
  if (std::any_of(url.begin(), url.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
      }))
    return false;
  std::string_view rest;
  if (starts_with_nocase(url, "http://"))
    rest = url.substr(7);
  else if (starts_with_nocase(url, "https://"))
    rest = url.substr(8);
  else
    return false;
  // With no delimiter, find_first_of gives npos and substr keeps the whole rest.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  // The last '@' counts: "u@v@host:80" leaves "host:80".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view inside = host.substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        }))
      return false;
    std::string_view after = host.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
    host = host.substr(0, close + 1);
  } else {
    // Splitting at the first colon leaves "1:2" as the port of "a:1:2", which the digit check
    // below refuses.
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    if (!std::all_of(host.begin(), host.end(),
                     [](char c) { return host_char(static_cast<unsigned char>(c)); }))
      return false;
  }
  // An empty port passes here and means no colon was written, since a bare trailing colon has
  // already been refused.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return false;
  return true;
}

}  // namespace lumisa::platform
