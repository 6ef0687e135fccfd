#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "platform/services/http.h"

// The web-address check is the one gate in front of the browser and of libcurl: what it takes,
// libcurl must take too, with the same host and port (a fuzz target holds the two side by side).
// Where the two could differ it is the stricter: no bytes past ASCII in the host, no zone in an
// IPv6 address, no empty port and no port 0.

namespace lumisa::platform {

namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_alnum(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A host name: labels of letters, digits, '-' and '_' between single dots; a trailing dot (the
// root) is allowed.
bool valid_host_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.back() == '.') host.remove_suffix(1);
  size_t start = 0;
  while (start <= host.size()) {
    const size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-') return false;
    if (!std::all_of(label.begin(), label.end(),
                     [](char c) { return is_alnum(c) || c == '-' || c == '_'; }))
      return false;
    start = dot + 1;
  }
  return true;
}

// A name whose last label is a number (decimal, or hex after "0x") is read as an IPv4 address by
// libcurl and browsers, in forms such as "127.1" or "0x7f.0.0.1": only a plain dotted quad is
// taken.
bool looks_numeric(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const size_t dot = host.rfind('.');
  std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    last.remove_prefix(2);
    return std::all_of(last.begin(), last.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  }
  return !last.empty() && std::all_of(last.begin(), last.end(), is_digit);
}

bool valid_ipv4(std::string_view host) {
  in_addr addr{};
  return inet_pton(AF_INET, std::string(host).c_str(), &addr) == 1;
}

bool valid_ipv6(std::string_view inside) {
  if (inside.empty() || inside.size() > 45) return false;
  in6_addr addr{};
  return inet_pton(AF_INET6, std::string(inside).c_str(), &addr) == 1;
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view url) {
  // Spaces and control bytes are how an address smuggles a second argument or a header into
  // whatever receives it; a well-formed address has them escaped.
  if (std::any_of(url.begin(), url.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c >= 0x7f;
      }))
    return std::nullopt;
  WebAddress out;
  std::string_view rest;
  if (starts_with_nocase(url, "http://")) {
    out.scheme = "http";
    out.port = 80;
    rest = url.substr(7);
  } else if (starts_with_nocase(url, "https://")) {
    out.scheme = "https";
    out.port = 443;
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('\\') != std::string_view::npos) return std::nullopt;
  // A user part (`http://www.trusted.example@127.0.0.1/`) puts a name the reader trusts in front
  // of the host that is really asked: no address of ours needs one.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    if (!valid_ipv6(host.substr(1, close - 1))) return std::nullopt;
    const std::string_view after = host.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
    host = host.substr(0, close + 1);
  } else {
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
      if (port.empty()) return std::nullopt;
    }
    if (looks_numeric(host) ? !valid_ipv4(host) : !valid_host_name(host)) return std::nullopt;
  }
  if (!port.empty()) {
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return std::nullopt;
    const int n = std::stoi(std::string(port));
    if (n < 1 || n > 65535) return std::nullopt;
    out.port = n;
  }
  out.host = std::string(host);
  return out;
}

bool is_web_address(std::string_view url) {
  return parse_web_address(url).has_value();
}

}  // namespace lumisa::platform
