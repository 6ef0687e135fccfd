/*
 * Finds a word in one layout's direct children by key, trying the translation, then the element's
 * own text, then the key itself.
 */
#include "state/code_words.h"

#include "catalogue/code_words.h"

namespace lumisa::state {

std::string code_words(platform::LayoutLibrary& layouts, std::string_view key) {
  const auto words = layouts.layout(catalogue::kCodeWordsLayout);
  if (!words) return std::string(key);
  for (const platform::ElementDef& e : words->children) {
    if (e.kind != platform::NodeKind::Text || e.name != key) continue;
    // An empty translation counts as missing, so the lookup falls through to the element's text.
    if (const auto it = e.translations.find(layouts.language());
        layouts.language() != "en" && it != e.translations.end() && !it->second.empty())
      return it->second;
    return e.text.empty() ? std::string(key) : e.text;
  }
  return std::string(key);
}

}  // namespace lumisa::state
