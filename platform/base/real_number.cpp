/*
 * Both readers set `out` only on success and want parsing to stop exactly at the end of the text.
 * The library's feature macro picks parse_real's way at compile time; the strtod one is built
 * either way.
 */
#include "platform/base/real_number.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace lumisa::platform {

bool parse_real_with_strtod(std::string_view text, double& out) {
  // strtod takes more than from_chars does: leading spaces, a '+', hexadecimal; refuse them first.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(digits.front());
  // Letters i and n let "inf" and "nan" through to strtod.
  if (!std::isdigit(first) && first != '.' && std::tolower(first) != 'i' &&
      std::tolower(first) != 'n')
    return false;
  if (digits.size() > 1 && digits[0] == '0' && std::tolower(digits[1]) == 'x') return false;
  const std::string copy(text);  // strtod needs the end marked
  char* end = nullptr;
  // strtod leaves errno alone on success, so an old ERANGE would refuse a good number.
  errno = 0;
  const double v = std::strtod(copy.c_str(), &end);
  if (errno == ERANGE || end != copy.c_str() + copy.size()) return false;
  out = v;
  return true;
}

bool parse_real(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
#else
  return parse_real_with_strtod(text, out);
#endif
}

}  // namespace lumisa::platform
