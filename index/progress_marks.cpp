#include "index/progress_marks.h"

namespace lumisa::index {

namespace {
platform::Node* own_star(platform::Node& button) {
  for (const auto& child : button.children())
    if (child->name() == kDoneStarName) return child.get();
  return nullptr;
}
}  // namespace

void show_progress(platform::Clip& clip, const catalogue::SelectionRow& row, state::AppContext& c) {
  for (int k = 0; k < row.sub_button_count(); ++k) {
    platform::Node* button = clip.find(catalogue::sub_button_name(k));
    if (!button) continue;
    const bool done = k == catalogue::kSurahSubButton
                          ? c.progress.surah_finished(row.surah, row.part_count)
                          : c.progress.finished(row.surah, k);
    platform::Node* star = own_star(*button);
    if (!done) {
      if (star) star->remove_from_parent();
      continue;
    }
    if (star) continue;
    auto picture = c.services.layouts.make_picture(kDoneStarAsset, kDoneStarName);
    if (!picture) continue;
    // Inside the button, in the middle: on a part's ball at its foot, over the word "part" under
    // the number; on a surah's card (taller than wide) between its number and its name.
    const platform::Rect b = button->own_bounds();
    const platform::Rect s = picture->own_bounds();
    const double y = b.h > b.w ? b.y + b.h * kCardStarHeight : b.y + b.h - s.h / 2 - kDoneStarInset;
    picture->set_position(b.x + b.w / 2, y);
    picture->set_touchable(false);
    c.objects.put_inside(*button, picture);
  }
}

}  // namespace lumisa::index
