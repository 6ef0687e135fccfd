/*
 * Turns one field of the app's record, asked for by name, into text. A request first goes through
 * a parser for the numbered marker names, which index two arrays, and then through a table that
 * pairs each remaining name with a function reading its field. Those functions share a few small
 * formatters, so that numbers, flags, lists and scene objects read alike wherever they occur.
 * Nothing here changes the record, and the calls need no order.
 */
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

// Names a node by the first of these that is not empty: its asset, its symbol when it is a clip,
// its own name. A null pointer and a node with none of them both read "none".
std::string asset_of(const platform::Node* node) {
  if (node == nullptr) return "none";
  if (!node->asset().empty()) return node->asset();
  if (auto* clip = dynamic_cast<const platform::Clip*>(node); clip && !clip->symbol().empty())
    return clip->symbol();
  return node->name().empty() ? "none" : node->name();
}

// Joins the items with commas and no spaces inside brackets: two items a and b give "[a,b]", an
// empty vector "[]". Items are not escaped, so a comma within one looks like a separator.
template <typename T, typename F>
std::string list(const std::vector<T>& items, F each) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += each(items[i]);
  }
  return out + "]";
}

// A gift reads as its clip's name and verse index, such as "name@7". A null gift is "none", while
// a gift whose clip is null still shows its index: "none@7".
std::string gift(const GiftPtr& g) {
  return g ? asset_of(g->clip.get()) + "@" + std::to_string(g->verse_index) : "none";
}
std::string sound(const platform::SoundPtr& s) {
  return s ? s->name : "none";
}
// An idle channel reads the same as one whose sound has no name.
std::string channel(const platform::Channel& c) {
  return c.idle() || c.sound_name().empty() ? "none" : c.sound_name();
}

// A plain function pointer is enough because the table's lambdas capture nothing, which also lets
// the whole table be constexpr.
struct FieldEntry {
  std::string_view name;
  std::string (*format)(const AppState&);
};

// The names are matched exactly, so respelling one makes lookups by the old name fail. A new entry
// must not be X or Y followed by a number from 0 to 13, as those names are taken before the table
// is searched.
constexpr FieldEntry kFields[] = {
    {"AlSoura", [](const AppState& s) -> std::string { return num(s.surah); }},
    {"part_of_Soura", [](const AppState& s) -> std::string { return num(s.part); }},
    {"Max_Part", [](const AppState& s) -> std::string { return num(s.part_count); }},
    {"AlAeh", [](const AppState& s) -> std::string { return num(s.verse_index); }},
    {"distanc", [](const AppState& s) -> std::string { return num(s.gesture_distance); }},
    {"Part_Show", [](const AppState& s) -> std::string { return flag(s.part_menu_open); }},
    {"count", [](const AppState& s) -> std::string { return num(s.count); }},
    {"velocitX", [](const AppState& s) -> std::string { return num(s.press_x); }},
    {"velocitY", [](const AppState& s) -> std::string { return num(s.press_y); }},
    {"NvelocitX", [](const AppState& s) -> std::string { return num(s.release_x); }},
    {"NvelocitY", [](const AppState& s) -> std::string { return num(s.release_y); }},
    {"BL_QuranX", [](const AppState& s) -> std::string { return real(s.strip_x); }},
    {"MySoBL_Quran",
     [](const AppState& s) -> std::string {
       return s.strip_store ? s.strip_store->name() : std::string("none");
     }},
    {"outPro", [](const AppState& s) -> std::string { return num(s.back_key_ignored); }},
    {"waitPanelSi", [](const AppState& s) -> std::string { return num(s.advert_wait_state); }},
    {"Array_P",
     [](const AppState& s) -> std::string {
       // The list needs a formatter for its items; strings pass through unchanged.
       return list(s.verse_pictures, [](const std::string& a) { return a; });
     }},
    {"Array_S",
     [](const AppState& s) -> std::string {
       return list(s.verse_sounds, [](const std::string& a) { return a; });
     }},
    {"Array_T",
     [](const AppState& s) -> std::string {
       return list(s.tafsir_tracks, [](const std::string& a) { return a; });
     }},
    {"Array_G",
     [](const AppState& s) -> std::string {
       return list(s.gift_pool, [](const std::string& a) { return a; });
     }},
    {"displaypicture",
     [](const AppState& s) -> std::string { return asset_of(s.verse_picture.get()); }},
    {"groupstars", [](const AppState& s) -> std::string { return asset_of(s.stars.get()); }},
    {"displayGift", [](const AppState& s) -> std::string { return gift(s.last_gift); }},
    {"mySoundChanel1",
     [](const AppState& s) -> std::string { return channel(s.recitation_channel); }},
    {"ArrayGift", [](const AppState& s) -> std::string { return list(s.gift_list, gift); }},
    {"pos_GiftX", [](const AppState& s) -> std::string { return list(s.gift_slot_x, real); }},
    {"pos_GiftY", [](const AppState& s) -> std::string { return list(s.gift_slot_y, real); }},
    {"X_BSM", [](const AppState& s) -> std::string { return real(s.opening_marker_x); }},
    {"Y_BSM", [](const AppState& s) -> std::string { return real(s.opening_marker_y); }},
    {"Length_of_audio", [](const AppState& s) -> std::string { return num(s.verses_in_part); }},
    {"Length_of_gift", [](const AppState& s) -> std::string { return num(s.gifts_in_part); }},
    {"track_mc", [](const AppState& s) -> std::string { return asset_of(s.seek_track.get()); }},
    {"fader_btn", [](const AppState& s) -> std::string { return asset_of(s.seek_knob.get()); }},
    {"ST", [](const AppState& s) -> std::string { return sound(s.tafsir_track_sound); }},
    {"mp3Players", [](const AppState& s) -> std::string { return list(s.tafsir_sounds, sound); }},
    {"mp3Index", [](const AppState& s) -> std::string { return real(s.tafsir_sound_slot); }},
    {"mp3Position", [](const AppState& s) -> std::string { return real(s.seek_target_ms); }},
    {"playing", [](const AppState& s) -> std::string { return flag(s.playing); }},
    {"dragging", [](const AppState& s) -> std::string { return flag(s.dragging); }},
    {"_adView", [](const AppState& s) -> std::string { return s.banner_view ? "banner" : "none"; }},
    {"requestConfiguration",
     [](const AppState& s) -> std::string { return s.ad_request_settings ? "settings" : "none"; }},
    {"_interstitial",
     [](const AppState& s) -> std::string { return s.interstitial ? "interstitial" : "none"; }},
};

// "X3" -> 3, for the marker copies X0..X13 and Y0..Y13.
std::optional<size_t> marker_index(std::string_view name, char axis) {
  // An axis letter and one or two digits, nothing else. "X_BSM" is too long, so it is left for the
  // table.
  if (name.size() < 2 || name.size() > 3 || name[0] != axis) return std::nullopt;
  size_t v = 0;
  for (char ch : name.substr(1)) {
    if (ch < '0' || ch > '9') return std::nullopt;
    // With two digits at most, the value cannot pass 99. For "X13" it goes from 1 to 1 * 10 + 3 =
    // 13.
    v = v * 10 + static_cast<size_t>(ch - '0');
  }
  // Refuses a leading zero, so that each marker has a single spelling: "X3" is accepted, "X03" is
  // not, and "X0" passes because it has only two characters.
  if (name.size() == 3 && name[1] == '0') return std::nullopt;
  // The bound must match the length of marker_x and marker_y, which are indexed with the result
  // unchecked. "X14" gives nothing.
  return v < 14 ? std::optional<size_t>(v) : std::nullopt;
}

}  // namespace

// An unknown name gives nullopt, which differs from the text "none" of a known field that is
// empty. The marker tests ask whether an index was found, not whether it is nonzero, so "X0"
// works.
std::optional<std::string> format_field(const AppState& state, std::string_view name) {
  if (auto i = marker_index(name, 'X')) return real(state.marker_x[*i]);
  if (auto i = marker_index(name, 'Y')) return real(state.marker_y[*i]);
  for (const FieldEntry& field : kFields)
    if (field.name == name) return field.format(state);
  return std::nullopt;
}

}  // namespace lumisa::state
