#include "state/state_fields.h"

#include <string>

#include "platform/base/trace.h"

namespace lumisa::state {

namespace {

std::string num(int32_t v) {
  return std::to_string(v);
}
std::string real(double v) {
  return platform::format_real(v);
}
std::string flag(bool v) {
  return v ? "true" : "false";
}

std::string asset_of(const platform::Node* node) {
  if (node == nullptr) return "none";
  if (!node->asset().empty()) return node->asset();
  if (auto* clip = dynamic_cast<const platform::Clip*>(node); clip && !clip->symbol().empty())
    return clip->symbol();
  return node->name().empty() ? "none" : node->name();
}

template <typename T, typename F>
std::string list(const std::vector<T>& items, F each) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += each(items[i]);
  }
  return out + "]";
}

std::string gift(const GiftPtr& g) {
  return g ? asset_of(g->clip.get()) + "@" + std::to_string(g->AlAeh) : "none";
}
std::string sound(const platform::SoundPtr& s) {
  return s ? s->name : "none";
}
std::string channel(const platform::Channel& c) {
  return c.idle() || c.sound_name().empty() ? "none" : c.sound_name();
}

struct FieldEntry {
  std::string_view name;
  std::string (*format)(const AppState&);
};

constexpr FieldEntry kFields[] = {
    {"AlSoura", [](const AppState& s) -> std::string { return num(s.AlSoura); }},
    {"part_of_Soura", [](const AppState& s) -> std::string { return num(s.part_of_Soura); }},
    {"Max_Part", [](const AppState& s) -> std::string { return num(s.Max_Part); }},
    {"AlAeh", [](const AppState& s) -> std::string { return num(s.AlAeh); }},
    {"distanc", [](const AppState& s) -> std::string { return num(s.distanc); }},
    {"Part_Show", [](const AppState& s) -> std::string { return flag(s.Part_Show); }},
    {"count", [](const AppState& s) -> std::string { return num(s.count); }},
    {"velocitX", [](const AppState& s) -> std::string { return num(s.velocitX); }},
    {"velocitY", [](const AppState& s) -> std::string { return num(s.velocitY); }},
    {"NvelocitX", [](const AppState& s) -> std::string { return num(s.NvelocitX); }},
    {"NvelocitY", [](const AppState& s) -> std::string { return num(s.NvelocitY); }},
    {"BL_QuranX", [](const AppState& s) -> std::string { return real(s.BL_QuranX); }},
    {"MySoBL_Quran",
     [](const AppState& s) -> std::string {
       return s.MySoBL_Quran ? s.MySoBL_Quran->name() : std::string("none");
     }},
    {"outPro", [](const AppState& s) -> std::string { return num(s.outPro); }},
    {"waitPanelSi", [](const AppState& s) -> std::string { return num(s.waitPanelSi); }},
    {"Array_P",
     [](const AppState& s) -> std::string {
       return list(s.Array_P, [](const std::string& a) { return a; });
     }},
    {"Array_S",
     [](const AppState& s) -> std::string {
       return list(s.Array_S, [](const std::string& a) { return a; });
     }},
    {"Array_T",
     [](const AppState& s) -> std::string {
       return list(s.Array_T, [](const std::string& a) { return a; });
     }},
    {"Array_G",
     [](const AppState& s) -> std::string {
       return list(s.Array_G, [](const std::string& a) { return a; });
     }},
    {"displaypicture",
     [](const AppState& s) -> std::string { return asset_of(s.displaypicture.get()); }},
    {"groupstars", [](const AppState& s) -> std::string { return asset_of(s.groupstars.get()); }},
    {"displayGift", [](const AppState& s) -> std::string { return gift(s.displayGift); }},
    {"mySoundChanel1", [](const AppState& s) -> std::string { return channel(s.mySoundChanel1); }},
    {"ArrayGift", [](const AppState& s) -> std::string { return list(s.ArrayGift, gift); }},
    {"pos_GiftX", [](const AppState& s) -> std::string { return list(s.pos_GiftX, real); }},
    {"pos_GiftY", [](const AppState& s) -> std::string { return list(s.pos_GiftY, real); }},
    {"X_BSM", [](const AppState& s) -> std::string { return real(s.X_BSM); }},
    {"Y_BSM", [](const AppState& s) -> std::string { return real(s.Y_BSM); }},
    {"Length_of_audio", [](const AppState& s) -> std::string { return num(s.Length_of_audio); }},
    {"Length_of_gift", [](const AppState& s) -> std::string { return num(s.Length_of_gift); }},
    {"track_mc", [](const AppState& s) -> std::string { return asset_of(s.track_mc.get()); }},
    {"fader_btn", [](const AppState& s) -> std::string { return asset_of(s.fader_btn.get()); }},
    {"ST", [](const AppState& s) -> std::string { return sound(s.ST); }},
    {"mp3Players", [](const AppState& s) -> std::string { return list(s.mp3Players, sound); }},
    {"mp3Index", [](const AppState& s) -> std::string { return real(s.mp3Index); }},
    {"mp3Position", [](const AppState& s) -> std::string { return real(s.mp3Position); }},
    {"playing", [](const AppState& s) -> std::string { return flag(s.playing); }},
    {"dragging", [](const AppState& s) -> std::string { return flag(s.dragging); }},
    {"_adView", [](const AppState& s) -> std::string { return s._adView ? "banner" : "none"; }},
    {"requestConfiguration",
     [](const AppState& s) -> std::string { return s.requestConfiguration ? "settings" : "none"; }},
    {"_interstitial",
     [](const AppState& s) -> std::string { return s._interstitial ? "interstitial" : "none"; }},
};

// "X3" -> 3, for the marker copies X0..X13 and Y0..Y13.
std::optional<size_t> marker_index(std::string_view name, char axis) {
  if (name.size() < 2 || name.size() > 3 || name[0] != axis) return std::nullopt;
  size_t v = 0;
  for (char ch : name.substr(1)) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + static_cast<size_t>(ch - '0');
  }
  if (name.size() == 3 && name[1] == '0') return std::nullopt;
  return v < 14 ? std::optional<size_t>(v) : std::nullopt;
}

}  // namespace

std::optional<std::string> format_field(const AppState& state, std::string_view name) {
  if (auto i = marker_index(name, 'X')) return real(state.marker_x[*i]);
  if (auto i = marker_index(name, 'Y')) return real(state.marker_y[*i]);
  for (const FieldEntry& field : kFields)
    if (field.name == name) return field.format(state);
  return std::nullopt;
}

}  // namespace lumisa::state
