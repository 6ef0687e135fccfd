#pragma once

// A per-verse collection on the web, as a family gives its address: a folder ("https://host/r/",
// the verses beneath it as SSSVVV.mp3) or a template with {surah} and {verse}, each three digits
// ("https://host/r/{surah}{verse}.mp3"). Plain http only on this machine's own loopback; no user
// part (a password in an address would end up in logs and traces).

#include <optional>
#include <string>
#include <string_view>

namespace lumisa::recitation_import {

struct VerseAddress {
  std::string pattern;  // always with {surah} and {verse}
  std::string host;
};

// nullopt with `why` set when the address is not one the import fetches from.
std::optional<VerseAddress> parse_verse_address(std::string_view url, std::string& why);
// The address of one verse: `surah` and `verse` as three digits each.
std::string verse_url(const VerseAddress& address, int surah, int verse);
// A reciter's name from the address: its last folder ("r" above), else its host.
std::string name_from_address(const VerseAddress& address);
bool looks_like_web_address(std::string_view text);

}  // namespace lumisa::recitation_import
