// The exit panel of the index screen through the app's root on the headless backend: its
// set-up's six downloads, the promotion slots, the shared status text, the one retry, yes and no,
// the slots' links, and what becomes of downloads when the index goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/text_field.h"
#include "tests/index/index_fixture.h"
#include "tests/support/promo_bytes.h"

namespace lumisa::testing {
namespace {

// Ends in a slash because the download paths, such as drive/1.txt, are joined straight onto it, as
// the traced requests show.
constexpr const char* kBase = "https://127.0.0.1/promo/";
const std::string kClickText = "Click the arrow button to load an image.";
const std::string kErrorText =
    "There has been an error loading the image. The server may be busy. Refresh the page and try "
    "again.";

// Copies by length, not up to a terminator, so picture data with zero bytes in it arrives whole.
std::vector<uint8_t> bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// An app already on the index screen, with short ways to feed its downloads and look into the
// panel. The typed accessors throw when a name is missing or of another type, so a test ends with
// that name instead of using a null pointer.
class PanelApp : public IndexApp {
 public:
  // The setting has to be in place before the app starts, so it goes through the options hook of
  // the base class. By the time a test body begins the index is showing and its downloads are
  // pending; they move only with loop turns, so answers given then are still in time.
  explicit PanelApp(std::string base = kBase)
      : IndexApp(std::nullopt, [base](platform::RunOptions& o) { o.settings.promo_base = base; }) {
    to_index();
  }

  // Keyed by the path below the base. An answer stays registered: it serves a download already
  // running as well as one started later for the same path.
  void answer(const std::string& path, const std::string& body) {
    backend().scripted_http().answer(path, bytes(body));
  }
  void fail(const std::string& path) { backend().scripted_http().fail(path); }
  // One loop turn without a tick: one step of every download.
  void poll(int n = 1) {
    // A body arrives in four chunks, so poll(4) is enough to complete an answered download, while
    // a failure shows after a single turn.
    for (int i = 0; i < n; ++i) runtime().turn(false);
  }

  // Looked up at each call instead of being kept, so it finds the panel of the index now showing
  // even after a test has left the screen and come back.
  platform::Node& panel() {
    platform::Node* p = control("ExitClipe");
    if (!p) throw std::runtime_error("no ExitClipe");
    return *p;
  }
  // Gives null for a name that is not there, which the tests use to tell that a slot has no
  // picture yet.
  platform::Node* in_panel(std::string_view name) { return panel().find(name); }
  platform::TextField& field(std::string_view name) {
    auto* f = dynamic_cast<platform::TextField*>(in_panel(name));
    if (!f) throw std::runtime_error("no text field " + std::string(name));
    return *f;
  }
  std::string info() { return field("infoBox").plain_text(); }
  bool info_visible() { return field("infoBox").visible(); }
  platform::Clip& panel_clip(std::string_view name) {
    auto* c = dynamic_cast<platform::Clip*>(in_panel(name));
    if (!c) throw std::runtime_error("no clip " + std::string(name));
    return *c;
  }
  void open_panel() { press(centre("exit_btn")), release(centre("exit_btn")); }
};

TEST(ExitPanel, SetUpStartsTheSixDownloadsWhileThePanelIsHidden) {
  PanelApp app;
  // The trace still holds everything since the app started. Comparing the whole list fixes the
  // order, texts before pictures, and also fails on a seventh request.
  const auto gets = IndexApp::starting_with(app.take_trace(), "http-get ");
  const std::vector<std::string> expected{"http-get https://127.0.0.1/promo/drive/1.txt",
                                          "http-get https://127.0.0.1/promo/drive/2.txt",
                                          "http-get https://127.0.0.1/promo/drive/3.txt",
                                          "http-get https://127.0.0.1/promo/drive/1.jpg",
                                          "http-get https://127.0.0.1/promo/drive/2.jpg",
                                          "http-get https://127.0.0.1/promo/drive/3.jpg"};
  EXPECT_EQ(gets, expected);
  EXPECT_FALSE(app.panel().visible());
  EXPECT_EQ(app.info(), kClickText);
  EXPECT_FALSE(app.panel_clip("playHand").playing());
  // visible() tells a node's own flag, not that of its parents: these are true although the panel
  // around them is hidden.
  for (const char* name : {"demo1Ax", "btnLoad1Ax", "textA1", "infoBox"})
    EXPECT_TRUE(app.in_panel(name)->visible()) << name << " is hidden though a server is set";
}

TEST(ExitPanel, ExitButtonOpensItAndNoClosesItLeavingTheBannerHidden) {
  PanelApp app;
  // Drops the lines of the set-up, so that lines[0] below is the first thing the press itself
  // writes.
  app.take_trace();
  app.press(app.centre("exit_btn"));
  EXPECT_TRUE(app.panel().visible());
  const auto lines = app.take_trace();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "sound-stop-all");
  EXPECT_EQ(lines[1], "log  no ad present to change visibility of!") << "the banner is hidden";
  app.release(app.centre("exit_btn"));
  EXPECT_TRUE(app.panel_clip("playHand").playing());
  EXPECT_TRUE(app.panel_clip("boyMovie").playing());
  app.ticks(5);
  EXPECT_GT(app.panel_clip("boyMovie").current_state(), 1);

  app.take_trace();
  app.tap(app.centre("button_No"));
  EXPECT_FALSE(app.panel().visible());
  // Closing both stops the clips and rewinds them, so the next opening starts from their first
  // states.
  for (const char* clip : {"playHand", "boyMovie"}) {
    EXPECT_EQ(app.panel_clip(clip).current_state(), 1) << clip;
    EXPECT_FALSE(app.panel_clip(clip).playing()) << clip;
  }
  // Showing the banner again would write the same line as hiding it.
  EXPECT_TRUE(IndexApp::starting_with(app.take_trace(), "log ").empty());
  EXPECT_FALSE(app.quit_requested());
}

TEST(ExitPanel, ItsMoreAppsButtonOpensTheDeveloperPageOnRelease) {
  PanelApp app;
  app.open_panel();
  app.take_trace();
  app.press(app.centre("ourApps1m1"));
  EXPECT_TRUE(IndexApp::starting_with(app.take_trace(), "url").empty()) << "not at the press";
  app.release(app.centre("ourApps1m1"));
  EXPECT_EQ(IndexApp::starting_with(app.take_trace(), "url"),
            std::vector<std::string>{"url " + app.services().settings.developer_page});
}

TEST(ExitPanel, YesQuitsOnPress) {
  PanelApp app;
  app.open_panel();
  // There is no release here on purpose: the request to quit must come at the press, whereas the
  // button for more apps waits for its release.
  app.press(app.centre("button_yes"));
  EXPECT_TRUE(app.quit_requested());
}

TEST(ExitPanel, TextsAndImagesFillTheirOwnSlotsInAnyOrder) {
  PanelApp app;
  app.take_trace();
  // Only slot 3's picture and slot 2's text are answered. The other four downloads stay pending,
  // so anything seen in another slot would have been put in the wrong place.
  app.answer("drive/3.jpg", png_bytes(400, 300));
  app.answer("drive/2.txt", "<b>Lumisa</b> <i>Letters</i>");
  app.poll(4);
  EXPECT_EQ(app.field("textA2").plain_text(), "Lumisa Letters");
  EXPECT_EQ(app.field("textA1").plain_text(), "");
  platform::Node* image = app.in_panel("image3Ax");
  ASSERT_NE(image, nullptr);
  platform::Node* box = app.in_panel("demo3Ax");
  EXPECT_EQ(image->x(), box->x());
  EXPECT_EQ(image->y(), box->y());
  // Stretched to the placeholder's box, whatever the picture's own shape.
  EXPECT_EQ(image->own_bounds().w, box->own_bounds().w * box->scale());
  EXPECT_EQ(image->own_bounds().h, box->own_bounds().h * box->scale());
  // Children are drawn in list order, so the last one is in front.
  EXPECT_EQ(app.panel().index_of(image), static_cast<int>(app.panel().children().size()) - 1)
      << "in front of the panel's other contents";
  EXPECT_EQ(app.in_panel("image1Ax"), nullptr);
  EXPECT_TRUE(IndexApp::contains(app.take_trace(), "add image3Ax promo_image_3 " +
                                                       platform::format_real(box->x()) + " " +
                                                       platform::format_real(box->y())));
  app.answer("drive/1.txt", "First");
  app.answer("drive/1.jpg", png_bytes(10, 10));
  app.poll(4);
  EXPECT_EQ(app.field("textA1").plain_text(), "First");
  EXPECT_NE(app.in_panel("image1Ax"), nullptr);
}

TEST(ExitPanel, ProgressShowsWholeKilobytesRoundedDown) {
  PanelApp app;
  // 5000 bytes in four chunks: 1250, 2500, 3750, 5000 received, i.e. 1, 2, 3 and 4 KB of 4
  // (5000 / 1024 is 4.88).
  app.answer("drive/1.jpg", png_bytes(20, 20, 5000));
  app.poll();
  EXPECT_EQ(app.info(), "Loading: 1 KB of 4 KB.");
  app.poll();
  EXPECT_EQ(app.info(), "Loading: 2 KB of 4 KB.");
  app.poll();
  // The fourth turn is left out, since it would complete the picture, and that clears and hides
  // the status text.
  EXPECT_EQ(app.info(), "Loading: 3 KB of 4 KB.");
}

TEST(ExitPanel, TheFirstImageHidesTheStatusForGoodWhileTheOthersLoad) {
  PanelApp app;
  app.answer("drive/2.jpg", png_bytes(20, 20));
  app.poll(4);
  EXPECT_FALSE(app.info_visible());
  EXPECT_EQ(app.info(), "");
  // Both slots would write to the shared status: 4096 bytes in four chunks leave slot 1 still
  // loading after two turns, by which time slot 3 has failed. Neither may bring the text back.
  app.answer("drive/1.jpg", png_bytes(20, 20, 4096));
  app.fail("drive/3.jpg");
  app.poll(2);
  EXPECT_FALSE(app.info_visible()) << "later progress and failure texts stay hidden";
  app.poll(4);
  EXPECT_FALSE(app.info_visible());
}

TEST(ExitPanel, AFailedImageIsRetriedOnceWithItsArrowThenNoMore) {
  PanelApp app;
  app.fail("drive/1.jpg");
  app.poll();
  EXPECT_EQ(app.info(), kErrorText);
  EXPECT_EQ(app.in_panel("image1Ax"), nullptr);
  // The arrow lies inside the panel, so the panel has to be open before a press can reach it.
  app.open_panel();
  app.take_trace();
  platform::Node* arrow = app.in_panel("btnLoad1Ax");
  ASSERT_TRUE(arrow->visible());
  // Straight to the stage, with no loop turn after it: the retry's own failure comes at the next.
  const platform::Point at = app.centre("btnLoad1Ax");
  app.stage().deliver([&] { app.stage().pointer_press(at); });
  app.stage().deliver([&] { app.stage().pointer_release(at); });
  // Only the slot whose arrow was used asks again; a retry that restarted all the pictures would
  // show more lines here.
  EXPECT_EQ(IndexApp::starting_with(app.take_trace(), "http-get "),
            std::vector<std::string>{"http-get https://127.0.0.1/promo/drive/1.jpg"});
  EXPECT_EQ(app.info(), "Loading starts...");
  EXPECT_FALSE(arrow->visible());
  // The handler is gone as well as the arrow hidden, so the single retry does not rest on
  // visibility alone.
  EXPECT_FALSE(arrow->has_handler(platform::EventType::Click, "doLoad1Ax"));
  // The failure set for this path above still holds, so the retry fails in the same way without
  // another call to fail().
  app.poll();
  EXPECT_EQ(app.info(), kErrorText);
  EXPECT_FALSE(arrow->visible()) << "no second retry";
  // The other slots keep their own arrows.
  EXPECT_TRUE(app.in_panel("btnLoad2Ax")->visible());
}

TEST(ExitPanel, ARetryReplacesTheRunningDownloadAndAPlacedSlotIgnoresItsArrow) {
  PanelApp app;
  app.open_panel();
  app.take_trace();
  app.tap(app.centre("btnLoad2Ax"));  // slot 2 is still loading: its download starts again
  // Still six and not seven: the old download of slot 2 is dropped when its replacement starts, so
  // two answers cannot compete for one slot.
  EXPECT_EQ(app.backend().scripted_http().active(), 6u);
  app.answer("drive/1.jpg", png_bytes(20, 20));
  app.poll(4);
  ASSERT_NE(app.in_panel("image1Ax"), nullptr);
  app.take_trace();
  // The picture lets touches through to the box; the arrow sits beside it.
  app.tap(app.centre("btnLoad1Ax"));
  // The arrow of a filled slot stays visible but does nothing: there is no new request, and the
  // status text stays hidden.
  EXPECT_TRUE(IndexApp::starting_with(app.take_trace(), "http-get ").empty());
  EXPECT_TRUE(app.in_panel("btnLoad1Ax")->visible());
  EXPECT_FALSE(app.info_visible());
}

struct LinkCase {
  const char* text;
  const char* line;  // the trace line of the release, or "" for none
};

class SlotLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SlotLinkTest, AReleaseOnTheSlotOpensItsPlainTextOnlyWhenItIsAWebAddress) {
  PanelApp app;
  app.answer("drive/1.txt", GetParam().text);
  app.poll(4);
  app.open_panel();
  app.take_trace();
  app.tap(app.centre("demo1Ax"));
  const auto lines = app.take_trace();
  // The prefix has no space after it, so it catches both "url ..." and "url-refused ..."; a
  // refusal where nothing was expected would fail the test too.
  std::vector<std::string> links = IndexApp::starting_with(lines, "url");
  if (std::string(GetParam().line).empty())
    EXPECT_TRUE(links.empty());
  else
    EXPECT_EQ(links, std::vector<std::string>{GetParam().line});
}

// The address is judged after the markup is taken out: tags and the trailing newline go, and &amp;
// becomes &. Text inside a script element goes with its tags, so that case has no link at all,
// while the other schemes leave text that is refused and traced, as in data:text/html,x.
INSTANTIATE_TEST_SUITE_P(
    Texts, SlotLinkTest,
    ::testing::Values(
        LinkCase{"<font color=\"#ff0000\"><b>https://127.0.0.1/apps/letters</b></font>\n",
                 "url https://127.0.0.1/apps/letters"},
        LinkCase{"http://127.0.0.1/a?b=1&amp;c=2", "url http://127.0.0.1/a?b=1&c=2"},
        LinkCase{"", ""}, LinkCase{"<b></b>", ""},
        LinkCase{"javascript:alert(1)", "url-refused javascript:alert(1)"},
        LinkCase{"file:///etc/passwd", "url-refused file:///etc/passwd"},
        LinkCase{"data:text/html,<b>x</b>", "url-refused data:text/html,x"},
        LinkCase{"<script>https://127.0.0.1/hidden</script>", ""}));

TEST(ExitPanel, ASlotWithItsImageStillOpensItsLink) {
  PanelApp app;
  app.answer("drive/3.txt", "https://127.0.0.1/apps/three");
  app.answer("drive/3.jpg", png_bytes(64, 64));
  app.poll(4);
  ASSERT_NE(app.in_panel("image3Ax"), nullptr);
  app.open_panel();
  app.take_trace();
  // The centre of the box lies under the picture that now covers it, so the link opens only if the
  // picture lets the touch through.
  app.tap(app.centre("demo3Ax"));
  EXPECT_EQ(IndexApp::starting_with(app.take_trace(), "url"),
            std::vector<std::string>{"url https://127.0.0.1/apps/three"});
}

TEST(ExitPanel, WhatTheServerSendsWrongEndsAsAFailureOrACleanText) {
  PanelApp app;
  app.answer("drive/1.jpg", "<html>not an image</html>");
  app.answer("drive/2.jpg", png_bytes(4096, 16));                     // over 2048 pixels wide
  // One byte over the cap, with a small 16 by 16 picture, so that the size of the file is the only
  // reason to refuse it.
  app.answer("drive/3.jpg", png_bytes(16, 16, 2 * 1024 * 1024 + 1));  // over the 2 MB cap
  app.answer("drive/1.txt", "caf\xc3\xa9 \xff\xfe <script>alert(1)</script><blink>ok</blink>");
  app.answer("drive/2.txt", std::string(64 * 1024 + 1, 'a'));  // over the 64 KB cap
  app.poll(6);
  for (const char* image : {"image1Ax", "image2Ax", "image3Ax"})
    EXPECT_EQ(app.in_panel(image), nullptr) << image;
  EXPECT_EQ(app.info(), kErrorText);
  EXPECT_TRUE(app.info_visible());
  // The two bytes that are not UTF-8 become one U+FFFD each (ef bf bd), and the accented letter
  // before them is kept. The script element goes with its content, but the unknown blink element
  // loses only its tags, which leaves "ok".
  EXPECT_EQ(app.field("textA1").plain_text(), "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd ok");
  EXPECT_EQ(app.field("textA2").plain_text(), "");
}

// The bound holds on each side alone: a picture narrow enough but too tall is refused too.
TEST(ExitPanel, AnImageIsTakenUpTo2048PixelsHighAndWideAndNoMore) {
  struct SizeCase {
    const char* slot;
    uint32_t w, h;
    bool taken;
  };
  // The limit is on each side and not on the area: 2048 x 2048 is about 4.2 million pixels and is
  // taken, while 16 x 2049 is under 33,000 and is refused.
  const SizeCase cases[] = {
      {"1", 16, 2049, false}, {"2", 2048, 2048, true}, {"3", 2049, 16, false}};
  PanelApp app;
  for (const SizeCase& c : cases)
    app.answer(std::string("drive/") + c.slot + ".jpg", png_bytes(c.w, c.h));
  app.poll(6);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(app.in_panel(std::string("image") + c.slot + "Ax") != nullptr, c.taken);
  }
}

TEST(ExitPanel, WithNoServerConfiguredNothingIsRequestedAndEverySlotFails) {
  PanelApp app("");
  EXPECT_TRUE(IndexApp::starting_with(app.take_trace(), "http-get").empty());
  // The slots reach their failure within one loop turn although no request was ever made, so the
  // usual status path is used here as well.
  app.poll();
  EXPECT_EQ(app.info(), kErrorText);
  EXPECT_EQ(app.backend().scripted_http().active(), 0u);
  app.open_panel();
  EXPECT_TRUE(app.panel().visible());
  // Slots that can never fill are not shown: no boxes, reload arrows, link texts or error.
  for (const char* name : {"demo1Ax", "demo2Ax", "demo3Ax", "btnLoad1Ax", "btnLoad2Ax",
                           "btnLoad3Ax", "textA1", "textA2", "textA3", "infoBox"})
    EXPECT_FALSE(app.in_panel(name)->visible()) << name;
  app.tap(app.centre("button_No"));
  EXPECT_FALSE(app.panel().visible());
}

TEST(ExitPanel, EveryShowingOfTheIndexDownloadsAgainAndALeftPanelGetsNothing) {
  PanelApp app;
  app.take_trace();
  EXPECT_EQ(app.backend().scripted_http().active(), 6u);
  app.tap("button_Return");  // to the title, downloads still pending
  EXPECT_EQ(app.backend().scripted_http().active(), 0u) << "all six cancelled with the panel";
  // Given after the downloads were cancelled. Had one of them lived on, the ticks below would add
  // a picture to a panel that is gone.
  app.answer("drive/1.txt", "late");
  app.answer("drive/1.jpg", png_bytes(20, 20));
  app.ticks(6);
  auto lines = app.take_trace();
  EXPECT_TRUE(IndexApp::starting_with(lines, "add ").empty());
  EXPECT_TRUE(IndexApp::starting_with(lines, "http-get").empty());

  app.tap("button_Start");
  app.ticks(1);
  lines = app.take_trace();
  EXPECT_EQ(IndexApp::starting_with(lines, "http-get ").size(), 6u);
  app.poll(4);
  // The answers registered while the index was away now serve the new downloads, so both reach the
  // new panel.
  EXPECT_EQ(app.field("textA1").plain_text(), "late");
  EXPECT_NE(app.in_panel("image1Ax"), nullptr);
}

TEST(ExitPanel, TheLeadHintStartsTheFollowUpWhichShowsTheBubbleAgainAndWraps) {
  PanelApp app;
  auto* lead = dynamic_cast<platform::Clip*>(app.control("hintLead"));
  ASSERT_NE(lead, nullptr);
  platform::Clip& follow = app.panel_clip("h1nt1xxx2");
  platform::Node* bubble = app.in_panel("h1nt12");
  EXPECT_EQ(follow.current_state(), 1);
  EXPECT_FALSE(follow.playing());
  // The lead clip has been running since the index appeared, so the distance is worked out from
  // where it is now. At one state a tick, a lead on state 4 would need 70 ticks.
  const int to_rest = 74 - lead->current_state();
  app.ticks(to_rest - 1);
  EXPECT_TRUE(bubble->visible());
  // One tick does all of this: the lead stops on 74, the follow-up moves from 1 to 2 and starts
  // playing, and the bubble is hidden.
  app.ticks(1);
  EXPECT_EQ(lead->current_state(), 74);
  EXPECT_FALSE(lead->playing());
  EXPECT_EQ(follow.current_state(), 2);
  EXPECT_TRUE(follow.playing());
  EXPECT_FALSE(bubble->visible());
  // The follow-up is on state 2, and 2 + 197 = 199, the last state before the bubble returns.
  app.ticks(197);  // to state 199
  EXPECT_FALSE(bubble->visible());
  app.ticks(1);
  EXPECT_EQ(follow.current_state(), 200);
  EXPECT_TRUE(bubble->visible());
  app.ticks(20);  // 220, its last
  EXPECT_EQ(follow.current_state(), 220);
  // After its last state the follow-up goes back to 1 and stops there instead of looping; the
  // three ticks after that check that it stays.
  app.ticks(1);
  EXPECT_EQ(follow.current_state(), 1);
  EXPECT_FALSE(follow.playing());
  app.ticks(3);
  EXPECT_EQ(follow.current_state(), 1);
  EXPECT_EQ(lead->current_state(), 74);

  // Played on from its 74th state, the lead one goes home on its 237th: back to its first, stopped.
  app.stage().deliver([&] { lead->play(); });
  // 74 + 162 = 236. The next tick enters state 237, which sends the clip home within that same
  // tick, so the test sees 1 and not 237.
  app.ticks(162);
  EXPECT_EQ(lead->current_state(), 236);
  app.ticks(1);
  EXPECT_EQ(lead->current_state(), 1);
  EXPECT_FALSE(lead->playing());
  app.ticks(3);
  EXPECT_EQ(lead->current_state(), 1);
}

}  // namespace
}  // namespace lumisa::testing
