// Every word a layout shows, in every language the app speaks: a text field with letters in it and
// no translation into one of the languages would stay English there, unseen until a child met it.

#include <algorithm>
#include <functional>
#include <string>

#include "catalogue/languages.h"
#include "checks.h"

namespace lumisa::lint {

namespace {

bool has_letters(const std::string& text) {
  // Any byte of a multi-byte character counts too: those are letters of some script.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
  });
}

}  // namespace

void each_text(const std::vector<ElementDef>& children, const std::string& prefix,
               const std::function<void(const ElementDef&, const std::string&)>& visit) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ElementDef& e = children[i];
    const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
    if (e.kind == platform::NodeKind::Text) visit(e, path);
    each_text(e.children, path + "/", visit);
    if (e.clip) each_text(e.clip->children, path + "/", visit);
  }
}

void check_translations(Lint& lint) {
  for (const auto& [name, def] : lint.layouts) {
    each_text(def->children, "", [&](const ElementDef& e, const std::string& path) {
      if (!has_letters(e.html.empty() ? e.text : e.html)) return;
      for (const catalogue::Language& language : catalogue::kLanguages) {
        if (language.code == "en" || e.translations.contains(language.code)) continue;
        lint.problem("layout " + name + ": text " + path + " has no " + std::string(language.code) +
                     " translation");
      }
    });
  }
}

}  // namespace lumisa::lint
