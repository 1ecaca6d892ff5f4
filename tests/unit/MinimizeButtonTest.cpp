// A right-click on a window's minimise button hides it to the tray: where the button is, the
// option and its hook, and what the form does with a click the hook took.
#include <gtest/gtest.h>

#include <string>

#include "platform/CaptionButtons.h"
#include "MainFormFixture.h"

namespace oxm::test {
namespace {

// ---- where the minimise button is -----------------------------------------------------------

constexpr std::uint32_t kHidden = kSTATE_SYSTEM_INVISIBLE;
constexpr std::uint32_t kGreyed = kSTATE_SYSTEM_UNAVAILABLE;

// A 400 x 300 window at (100, 50) with the usual frame: a title bar from x 124 (past the window
// menu) to 392, y 58 to 81; buttons 26 x 22, or, from the window manager, 138 x 30 at the
// window's top-right (three of 46).
CaptionInfo Caption(std::uint32_t min = 0, std::uint32_t max = 0, std::uint32_t close = 0,
                    std::optional<Rect> bounds = std::nullopt) {
    CaptionInfo c;
    c.window = {100, 50, 500, 350};
    c.titleBar = {124, 58, 392, 81};
    c.states = {0, kHidden, min, max, kHidden, close};
    c.buttonWidth = 26;
    c.buttonHeight = 22;
    c.buttonBounds = bounds;
    return c;
}

struct GeometryCase {
    const char* what;
    CaptionInfo caption;
    std::optional<Rect> button;
};

TEST(MinimizeButton, RectangleFollowsTheVisibleButtonsAndTheMetricsOrTheWindowManager) {
    const Rect dwm{254, 1, 392, 31};  // relative to the window
    CaptionInfo noCaption = Caption();
    noCaption.states[kTitleBar] = kHidden;
    CaptionInfo offscreen = Caption(kSTATE_SYSTEM_OFFSCREEN);
    CaptionInfo narrow = Caption();
    narrow.titleBar.left = 350;  // 42 px of caption: close 26, 16 left of maximise
    CaptionInfo noMetrics = Caption();
    noMetrics.buttonWidth = 0;
    CaptionInfo hiDpi = Caption();
    hiDpi.buttonWidth = 52;
    hiDpi.buttonHeight = 44;
    hiDpi.titleBar.bottom = 58 + 46;
    const GeometryCase cases[] = {
        {"three buttons, metrics", Caption(), Rect{314, 58, 340, 80}},
        {"maximise greyed still takes its place", Caption(0, kGreyed), Rect{314, 58, 340, 80}},
        {"no maximise button", Caption(0, kHidden), Rect{340, 58, 366, 80}},
        {"no close button either", Caption(0, kHidden, kHidden), Rect{366, 58, 392, 80}},
        {"minimise greyed", Caption(kGreyed), std::nullopt},
        {"no minimise button", Caption(kHidden, kHidden), std::nullopt},
        {"no caption", noCaption, std::nullopt},
        {"off the screen (minimised)", offscreen, std::nullopt},
        {"window too narrow for the button", narrow, std::nullopt},
        {"no metrics and no window manager bounds", noMetrics, std::nullopt},
        {"200 %: metrics of the window's DPI", hiDpi, Rect{236, 58, 288, 102}},
        {"window manager bounds, three buttons", Caption(0, 0, 0, dwm), Rect{354, 51, 400, 81}},
        {"window manager bounds, no maximise", Caption(0, kHidden, 0, Rect{300, 1, 392, 31}),
         Rect{400, 51, 446, 81}},
        {"window manager bounds, minimise greyed", Caption(kGreyed, 0, 0, dwm), std::nullopt},
        {"empty window manager bounds: metrics", Caption(0, 0, 0, Rect{0, 0, 0, 0}),
         Rect{314, 58, 340, 80}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = MinimizeButtonRect(c.caption);
        ASSERT_EQ(r.has_value(), c.button.has_value());
        if (!r) continue;
        EXPECT_EQ(*r, *c.button);
        // Inside from the top-left corner to one pixel short of the bottom-right one.
        EXPECT_TRUE(IsOnMinimizeButton(c.caption, {r->left, r->top}));
        EXPECT_TRUE(IsOnMinimizeButton(c.caption, {r->right - 1, r->bottom - 1}));
        for (Point outside : {Point{r->left - 1, r->top}, Point{r->right, r->top},
                              Point{r->left, r->top - 1}, Point{r->left, r->bottom}})
            EXPECT_FALSE(IsOnMinimizeButton(c.caption, outside)) << outside.x << "," << outside.y;
    }
    EXPECT_FALSE(IsOnMinimizeButton(Caption(kGreyed), {320, 60}));
}

// The close button, for rules that act on its click: outermost, and told from the minimise
// button at a point.
TEST(CloseButton, RectangleIsTheOutermostAndTheButtonAtAPointIsTold) {
    const Rect dwm{254, 1, 392, 31};
    CaptionInfo narrow = Caption();
    narrow.titleBar.left = 380;  // 12 px of caption: part of the close button
    const GeometryCase cases[] = {
        {"three buttons, metrics", Caption(), Rect{366, 58, 392, 80}},
        {"alone", Caption(kHidden, kHidden), Rect{366, 58, 392, 80}},
        {"greyed", Caption(0, 0, kGreyed), std::nullopt},
        {"none", Caption(0, 0, kHidden), std::nullopt},
        {"partly shown", narrow, Rect{380, 58, 392, 80}},
        {"window manager bounds", Caption(0, 0, 0, dwm), Rect{446, 51, 492, 81}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = CaptionButtonRect(c.caption, kCloseButton);
        ASSERT_EQ(r.has_value(), c.button.has_value());
        if (r) EXPECT_EQ(*r, *c.button);
    }
    const CaptionInfo c = Caption();
    EXPECT_EQ(CaptionButtonAt(c, {391, 79}), kCloseButton);
    EXPECT_EQ(CaptionButtonAt(c, {314, 58}), kMinimizeButton);
    EXPECT_EQ(CaptionButtonAt(c, {350, 60}), kTitleBar) << "the maximise button";
    EXPECT_EQ(CaptionButtonAt(c, {392, 60}), kTitleBar) << "past the caption";
}

// ---- the option -----------------------------------------------------------------------------

TEST_F(MainFormTest, MinimizeButtonOptionStoredOnHooksAtStartAndTheBoxSwitchesIt) {
    fp.registry.PutDword(kKey, u"MinimizeButtonToTray", 7);
    form->FormCreate();
    EXPECT_TRUE(form->chkMinimizeButtonToTray.Checked());
    EXPECT_EQ(Option(u"MinimizeButtonToTray"), 1u);
    EXPECT_EQ(ChangesOf('W', kKey, u"MinimizeButtonToTray"), 2) << "loaded, then stored by its box";
    EXPECT_TRUE(fp.mouseHook.installed);
    EXPECT_EQ(fp.mouseHook.installs, 1);
    EXPECT_EQ(fp.mouseHook.owner, formPeer.handle);

    form->chkMinimizeButtonToTray.SetChecked(false);
    EXPECT_EQ(Option(u"MinimizeButtonToTray"), 0u);
    EXPECT_FALSE(fp.mouseHook.installed);
    form->FormShow();
    EXPECT_FALSE(fp.mouseHook.installed) << "showing the window reads the option: still off";

    form->chkMinimizeButtonToTray.SetChecked(true);
    EXPECT_EQ(Option(u"MinimizeButtonToTray"), 1u);
    EXPECT_TRUE(fp.mouseHook.installed);
    // The system may have dropped the hook meanwhile: each reading of the option hooks afresh.
    const int before = fp.mouseHook.installs;
    form->FormShow();
    EXPECT_EQ(fp.mouseHook.installs, before + 1);
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(MainFormTest, MinimizeButtonOptionOfAWrongTypeIsReportedAndOffLikeItsDefault) {
    fp.registry.Put(kKey, u"MinimizeButtonToTray", RegValue{kREG_BINARY, {1, 0, 0, 0}});
    ui::Guarded([&] { form->FormCreate(); });
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, u"Invalid data type for 'MinimizeButtonToTray'");
    EXPECT_EQ(fp.hotkeys.registered.size(), 3u) << "the rest of the start goes on";
    EXPECT_FALSE(fp.mouseHook.installed);
    EXPECT_EQ(Option(u"MinimizeButtonToTray"), 0u);
}

TEST_F(MainFormTest, OptionLivesAloneOnAThirdPageLaidOutLikeTheOthers) {
    const auto& pages = form->PageControl1.Pages;
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->Caption(), u"Hotkey Setting");
    EXPECT_EQ(pages[1]->Caption(), u"Advanced");
    EXPECT_EQ(pages[2], &form->TabSheet3);
    EXPECT_EQ(form->TabSheet3.Caption(), u"More");
    EXPECT_EQ(form->GroupBox5.Parent, &form->TabSheet3);
    EXPECT_EQ(form->chkMinimizeButtonToTray.Parent, &form->GroupBox5);
    EXPECT_EQ(form->chkMinimizeButtonToTray.Caption(),
              u"Right-click on a minimise button hides to system tray");
    EXPECT_FALSE(form->chkMinimizeButtonToTray.Checked());
    // Inside its group box, which stays inside the page as the others do.
    const Rect box = form->GroupBox5.Bounds(), check = form->chkMinimizeButtonToTray.Bounds();
    EXPECT_LE(box.right, form->GroupBox1.Bounds().right);
    EXPECT_LE(check.right, box.right - box.left);
    EXPECT_LE(check.bottom, box.bottom - box.top);
    // The window and the first two pages keep their layout.
    EXPECT_EQ(form->Panel1.Bounds(), (Rect{0, 0, 303, 297}));
    EXPECT_EQ(form->PageControl1.Bounds(), (Rect{10, 10, 297, 288}));
    EXPECT_EQ(form->GroupBox1.Bounds(), (Rect{10, 10, 269, 105}));
    // Components follow the page they live on, before the bottom panel.
    auto at = [&](const ui::TControl* c) {
        for (std::size_t i = 0; i < form->Controls.size(); ++i)
            if (form->Controls[i] == c) return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(at(&form->TabSheet2), at(&form->TabSheet3));
    EXPECT_LT(at(&form->chkExitRestoreWindow), at(&form->chkMinimizeButtonToTray));
    EXPECT_LT(at(&form->chkMinimizeButtonToTray), at(&form->Panel2));
}

// ---- the click the hook took ----------------------------------------------------------------

TEST_F(MainFormTest, PostedMinimizeButtonClickHidesAnEligibleWindowToItsOwnIconAndNothingElse) {
    form->FormCreate();
    const WinHandle w = desk.AddApp(u"Right-clicked", 0x10);
    form->WMMinimizeButtonToTray(w);
    EXPECT_FALSE(desk.Get(w).visible);
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Handle, w);
    ASSERT_TRUE(fp.notifyIcons.Has(formPeer.handle, w));
    EXPECT_EQ(fp.notifyIcons.icons.at({formPeer.handle, w}).tip, u"Right-clicked");
    EXPECT_EQ(fp.notifyIcons.icons.at({formPeer.handle, w}).icon, 0x10u);
    form->WMWindowTrayIcon(w, kWM_LBUTTONDBLCLK);
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());

    // Windows the listing rules refuse keep everything, and get no icon either.
    const WinHandle owner = desk.AddApp(u"Owner");
    fake::FakeWindow hungDialog{.owner = owner, .title = u"Owned", .hung = true};
    const WinHandle gone = desk.AddApp(u"Gone");
    desk.Destroy(gone);
    for (WinHandle refused : {desk.Add(hungDialog), desk.Add({.title = u""}), gone, app.appWindow,
                              desk.Add({.title = u"x", .className = u"Shell_TrayWnd"})}) {
        SCOPED_TRACE(refused);
        form->WMMinimizeButtonToTray(refused);
    }
    EXPECT_EQ(HiddenWindows.Count(), 0);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
    EXPECT_TRUE(desk.placementsWritten.size() == 2u) << "only the first window's hide and show";
    EXPECT_EQ(desk.blockingCallsOnHung, 0);
}

}  // namespace
}  // namespace oxm::test
