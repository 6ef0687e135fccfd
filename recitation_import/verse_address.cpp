/*
 * Turns what a person gives as a collection's address into a pattern, and the pattern into one
 * address per verse. parse_verse_address does the checking and gives its reason in `why` when it
 * refuses. A pattern it returns has both markers in it, and verse_url and name_from_address rely
 * on that without checking again.
 */
#include "recitation_import/verse_address.h"

#include <cstdio>

#include "platform/services/http.h"

namespace lumisa::recitation_import {

namespace {

constexpr std::string_view kSurah = "{surah}";
constexpr std::string_view kVerse = "{verse}";

bool loopback(std::string_view host) {
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

// The search goes on behind the inserted text, so a replacement that itself contained `what` would
// not be replaced again and the loop still ends.
void replace_all(std::string& text, std::string_view what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

bool looks_like_web_address(std::string_view text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

std::optional<VerseAddress> parse_verse_address(std::string_view url, std::string& why) {
  const size_t scheme_end = url.find("://");
  const size_t authority_end =
      scheme_end == std::string_view::npos ? url.size() : url.find('/', scheme_end + 3);
  const std::string_view authority =
      scheme_end == std::string_view::npos
          ? std::string_view{}
          : url.substr(scheme_end + 3,
                       (authority_end == std::string_view::npos ? url.size() : authority_end) -
                           scheme_end - 3);
  if (authority.find('@') != std::string_view::npos) {
    why = "an address with a user part (user@ or user:password@) is not used; give it without";
    return std::nullopt;
  }
  // The markers are no part of a valid address; the check is made on a verse's own address.
  std::string sample(url);
  // Only the sample gets digits; `url` keeps its markers, since it becomes the pattern further
  // down.
  replace_all(sample, kSurah, "078");
  replace_all(sample, kVerse, "001");
  const std::optional<platform::WebAddress> web = platform::parse_web_address(sample);
  if (!web) {
    why = "not an http:// or https:// address";
    return std::nullopt;
  }
  if (web->scheme != "https" && !loopback(web->host)) {
    why = "https:// is needed (plain http:// only on this computer's own address)";
    return std::nullopt;
  }
  if (authority_end == std::string_view::npos || url.find('?') < authority_end ||
      url.find('#') < authority_end) {
    why = "no folder or template in the address: end it with / or give {surah}{verse}";
    return std::nullopt;
  }
  VerseAddress out;
  out.host = web->host;
  const bool surah = url.find(kSurah) != std::string_view::npos;
  const bool verse = url.find(kVerse) != std::string_view::npos;
  // With {surah} alone, all verses of a surah would share one address.
  if (surah != verse) {
    why = "a template needs both {surah} and {verse}";
    return std::nullopt;
  }
  if (surah) {
    // The sample had digits where the markers stood, so a marker in the host could get through the
    // parse; it is refused here on the original text.
    if (url.substr(0, authority_end).find('{') != std::string_view::npos) {
      why = "{surah} and {verse} belong in the path, not the host";
      return std::nullopt;
    }
    out.pattern = std::string(url);
  } else if (url.ends_with('/')) {
    out.pattern = std::string(url) + "{surah}{verse}.mp3";
  } else {
    why = "end a folder's address with /, or give a template with {surah} and {verse}";
    return std::nullopt;
  }
  return out;
}

// Surah 2, verse 5 fills the markers with "002" and "005". The pattern is copied first, so one
// VerseAddress serves for all verses.
std::string verse_url(const VerseAddress& address, int surah, int verse) {
  char s[8], v[8];
  std::snprintf(s, sizeof s, "%03d", surah);
  std::snprintf(v, sizeof v, "%03d", verse);
  std::string url = address.pattern;
  replace_all(url, kSurah, s);
  replace_all(url, kVerse, v);
  return url;
}

std::string name_from_address(const VerseAddress& address) {
  std::string_view path = address.pattern;
  path.remove_prefix(path.find("://") + 3);
  const size_t slash = path.find('/');
  path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
  // The folder that holds the verses: the path up to the first marker, its last part.
  path = path.substr(0, path.find('{'));
  path = path.substr(0, path.rfind('/'));
  const size_t last = path.rfind('/');
  const std::string_view folder = last == std::string_view::npos ? path : path.substr(last + 1);
  return folder.empty() ? address.host : std::string(folder);
}

}  // namespace lumisa::recitation_import
