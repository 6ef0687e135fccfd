// Every word a layout shows, in every language the app speaks: a text field with letters in it and
// no translation into one of the languages would stay English there, unseen until a child met it.

#include <algorithm>
#include <functional>
#include <string>

#include "catalogue/code_words.h"
#include "catalogue/languages.h"
#include "checks.h"

namespace lumisa::lint {

namespace {

bool has_letters(const std::string& text) {
  // Any byte of a multi-byte character counts too: those are letters of some script.
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Plain char may be signed, and a byte such as 0xD8 would then be negative and fail the test
    // against 0x80. Texts of digits and ASCII punctuation alone hold no letters.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
  });
}

}  // namespace

// Walks the tree depth-first, calling visit on a text before going into its children, and extends
// the path with each level. A group's children and those of a clip held in the element itself get
// the same kind of prefix.
void each_text(const std::vector<ElementDef>& children, const std::string& prefix,
               const std::function<void(const ElementDef&, const std::string&)>& visit) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ElementDef& e = children[i];
    // The index counts all siblings, named or not: an unnamed second child of "BL" becomes
    // "BL/#1".
    const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
    if (e.kind == platform::NodeKind::Text) visit(e, path);
    each_text(e.children, path + "/", visit);
    if (e.clip) each_text(e.clip->children, path + "/", visit);
  }
}

void check_translations(Lint& lint) {
  for (const auto& [name, def] : lint.layouts) {
    each_text(def->children, "", [&](const ElementDef& e, const std::string& path) {
      // The markup form wins when there is one. A text without letters, such as a bare number,
      // needs no translation.
      if (!has_letters(e.html.empty() ? e.text : e.html)) return;
      for (const catalogue::Language& language : catalogue::kLanguages) {
        // English is the field's own text, so it is never looked up among the translations. Each
        // other language that is absent gets its own line.
        if (language.code == "en" || e.translations.contains(language.code)) continue;
        lint.problem("layout " + name + ": text " + path + " has no " + std::string(language.code) +
                     " translation");
      }
    });
  }
}

void check_code_words(Lint& lint) {
  const ClipDef* words = lint.need_layout(catalogue::kCodeWordsLayout, "the code's words");
  if (words == nullptr) return;
  const std::string where = "layout " + std::string(catalogue::kCodeWordsLayout) + ": ";
  for (std::string_view key : catalogue::kCodeWords) {
    // Only direct children of the layout are searched, and both kind and name must match; a word
    // moved into a group would count as missing.
    const auto it = std::find_if(
        words->children.begin(), words->children.end(),
        [key](const ElementDef& e) { return e.kind == platform::NodeKind::Text && e.name == key; });
    if (it == words->children.end()) {
      lint.problem(where + "no text " + std::string(key) + " for the code to write");
      // A missing field is one line, not one for each language.
      continue;
    }
    for (const catalogue::Language& language : catalogue::kLanguages) {
      const bool english = language.code == "en";
      const auto translated = it->translations.find(language.code);
      // English comes from the field itself, the rest from its translations; null stands for no
      // entry, so absent and empty words are reported alike.
      const std::string* text = english                                ? &it->text
                                : translated != it->translations.end() ? &translated->second
                                                                       : nullptr;
      if (text == nullptr || text->empty())
        lint.problem(where + "text " + std::string(key) + " has no words in " +
                     std::string(language.code));
    }
  }
}

}  // namespace lumisa::lint
