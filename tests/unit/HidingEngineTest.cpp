/*
 * Exercises the hiding engine against a fake desktop: single hides and shows, the hide-all and
 * restore-all passes, shell windows found by class, and hiding to per-window tray icons that can
 * be added again for a new taskbar. Each test builds windows on `desk`, calls the engine's free
 * functions, then checks visibility and placement on the fake, the HiddenWindows records and the
 * notify-icon table in `fp`. Each hide appends a record and each show drops the latest record for
 * that handle, so the order of calls decides which record survives. Refused windows (ineligible,
 * cloaked or of higher rights) stay visible and unrecorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "DesktopFixture.h"
#include "engine/WindowTrayIcons.h"

namespace oxm {
namespace {

// kOwner is the owner handle passed to every tray-icon call; icons in the fake table are keyed by
// the pair (owner, window).
class Engine : public test::DesktopTest {
  protected:
    // Any value works as long as the same one is used to add, look up and remove an icon.
    static constexpr WinHandle kOwner = 0x777;
};

// Hiding writes the placement back once, with showCmd set to SW_HIDE_ and every other field as it
// was read. It then records the caption and small icon (0x10 here) as they were at hide time.
TEST_F(Engine, HideWritesThePlacementBackWithOnlyTheShowCommandChanged) {
    WinHandle w = desk.AddApp(u"Editor", 0x10);
    WindowPlacement before = desk.Get(w).placement;
    HideWindow(w, true);
    EXPECT_FALSE(desk.Get(w).visible);
    ASSERT_EQ(desk.placementsWritten.size(), 1u);
    WindowPlacement expected = before;
    expected.showCmd = SW_HIDE_;
    EXPECT_EQ(desk.placementsWritten[0].second, expected);
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Caption, u"Editor");
    EXPECT_EQ(HiddenWindows.Items(0).Icon, 0x10u);
}

TEST_F(Engine, IneligibleWindowsAreNeitherHiddenNorRecorded) {
    WinHandle owner = desk.AddApp(u"Owner");
    // Each is refused for its own reason: the Progman and Shell_TrayWnd shell classes, an owned
    // dialog, an untitled window, and a handle that names no window.
    std::vector<WinHandle> refused = {
        desk.Add({.title = u"Program Manager", .className = u"Progman"}),
        desk.Add({.title = u"", .className = u"Shell_TrayWnd"}),
        desk.Add({.owner = owner, .title = u"Dialog"}),
        desk.Add({.title = u""}),
        0x12345,
    };
    for (WinHandle w : refused) HideWindow(w, true);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    // No placement is written either, so the refusal comes before the window is touched at all.
    EXPECT_TRUE(desk.placementsWritten.empty());
}

// On the fake, hiding changes only visibility, so showCmd keeps the maximised or minimised state.
// Showing writes SW_SHOWNORMAL_ and keeps normalPosition, so the window comes back in its normal
// rectangle.
TEST_F(Engine, MaximisedAndMinimisedWindowsComeBackRestored) {
    for (std::uint32_t state : {SW_SHOWMAXIMIZED_, SW_SHOWMINIMIZED_}) {
        fake::FakeWindow fw{.title = u"Stateful"};
        fw.placement.showCmd = state;
        WinHandle w = desk.Add(fw);
        HideWindow(w, true);
        EXPECT_FALSE(desk.Get(w).visible);
        EXPECT_EQ(desk.Get(w).placement.showCmd, state) << "hidden keeps its state";
        ShowHiddenWindow(w, true);
        EXPECT_TRUE(desk.Get(w).visible);
        EXPECT_EQ(desk.Get(w).placement.showCmd, SW_SHOWNORMAL_);
        EXPECT_EQ(desk.Get(w).placement.normalPosition, fw.placement.normalPosition);
    }
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// Records are kept per hide, not per handle. The second hide, after the program re-showed and
// renamed the window, appends a second record. One show removes only that later record, so the
// first caption "Twice" survives.
TEST_F(Engine, WindowHiddenTwiceHasTwoRecordsAndShowForgetsOnlyTheLater) {
    WinHandle w = desk.AddApp(u"Twice");
    HideWindow(w, true);
    desk.Get(w).visible = true;  // its own program showed it again
    desk.Get(w).title = u"Twice, renamed";
    HideWindow(w, true);
    ASSERT_EQ(Hidden(), (std::vector<WinHandle>{w, w}));
    ShowHiddenWindow(w, true);
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Caption, u"Twice");
    // With remember=false the window is hidden but no record is appended, so the count stays at
    // the one left above.
    HideWindow(w, false);
    EXPECT_EQ(HiddenWindows.Count(), 1) << "remember=false records nothing";
}

// When the handle no longer names a window, showing only removes its record; "keep" is neither
// shown nor dropped.
TEST_F(Engine, ShowingADestroyedWindowOnlyDropsItsRecord) {
    WinHandle keep = desk.AddApp(u"Keep");
    WinHandle gone = desk.AddApp(u"Gone");
    HideWindow(keep, true);
    HideWindow(gone, true);
    desk.Destroy(gone);
    ShowHiddenWindow(gone, true);
    EXPECT_EQ(Hidden(), (std::vector<WinHandle>{keep}));
    EXPECT_FALSE(desk.Get(keep).visible);
}

// Enumeration lists the newest window first (C, B, A). Hide-all works from the end of that list,
// so records are appended as A, B, C after the earlier one. A second pass finds nothing new, and a
// third pass picks up D, added after the first.
TEST_F(Engine, HideAllHidesFromLastEnumeratedToFirstAfterExistingRecords) {
    WinHandle earlier = desk.AddApp(u"Earlier");
    HideWindow(earlier, true);
    WinHandle a = desk.AddApp(u"A");
    WinHandle b = desk.AddApp(u"B");
    WinHandle c = desk.AddApp(u"C");  // enumeration order: C, B, A
    HideAllVisibleWindows();
    EXPECT_EQ(Hidden(), (std::vector<WinHandle>{earlier, a, b, c}));
    // Hide-all does not refresh this snapshot, so it still counts A, B and C although all three
    // are hidden now.
    EXPECT_EQ(VisibleWindows.Count(), 3) << "the snapshot stays until the next refresh";
    HideAllVisibleWindows();
    EXPECT_EQ(HiddenWindows.Count(), 4) << "nothing new became visible";
    WinHandle d = desk.AddApp(u"D");
    HideAllVisibleWindows();
    EXPECT_EQ(Hidden(), (std::vector<WinHandle>{earlier, a, b, c, d}));
}

// Restore-all walks the records from the newest. With records [a, b, a], the placement writes go
// a, b, a and the list ends empty. On an empty list nothing is written.
TEST_F(Engine, RestoreAllShowsMostRecentFirstAndEmptiesTheList) {
    RestoreAllHiddenWindows();  // empty: nothing happens
    EXPECT_TRUE(desk.placementsWritten.empty());
    WinHandle a = desk.AddApp(u"A"), b = desk.AddApp(u"B");
    HideWindow(a, true);
    HideWindow(b, true);
    desk.Get(a).visible = true;
    HideWindow(a, true);  // a is held twice
    // Cleared so that only the writes made by restore-all are counted below.
    desk.placementsWritten.clear();
    RestoreAllHiddenWindows();
    EXPECT_EQ(HiddenWindows.Count(), 0);
    ASSERT_EQ(desk.placementsWritten.size(), 3u);
    EXPECT_EQ(desk.placementsWritten[0].first, a);
    EXPECT_EQ(desk.placementsWritten[1].first, b);
    EXPECT_EQ(desk.placementsWritten[2].first, a);
    EXPECT_TRUE(desk.Get(a).visible && desk.Get(b).visible);
}

// SetShellWindowShown changes only the window of the given class. An unknown class writes nothing,
// and shell windows hidden this way get no HiddenWindows record.
TEST_F(Engine, ShellWindowsAreHiddenAndShownByClass) {
    WinHandle tray = desk.Add({.title = u"", .className = u"Shell_TrayWnd"});
    WinHandle progman = desk.Add({.title = u"Program Manager", .className = u"Progman"});
    SetShellWindowShown(false, u"Shell_TrayWnd");
    EXPECT_FALSE(desk.Get(tray).visible);
    EXPECT_TRUE(desk.Get(progman).visible);
    SetShellWindowShown(false, u"Progman");
    EXPECT_FALSE(desk.Get(progman).visible);
    SetShellWindowShown(true, u"Shell_TrayWnd");
    SetShellWindowShown(true, u"Progman");
    EXPECT_TRUE(desk.Get(tray).visible && desk.Get(progman).visible);
    desk.placementsWritten.clear();
    SetShellWindowShown(false, u"NoSuchClass");
    EXPECT_TRUE(desk.placementsWritten.empty());
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// A hung window must not block the engine: the fake counts zero blocking calls. The record is made
// or dropped at once, but visibility changes only when Unhang lets the window's thread run the
// queued command.
TEST_F(Engine, HungWindowIsHiddenAndShownWithoutWaitingForIt) {
    WinHandle w = desk.Add({.title = u"Frozen", .hung = true});
    HideWindow(w, true);
    EXPECT_EQ(desk.blockingCallsOnHung, 0);
    EXPECT_EQ(HiddenWindows.Count(), 1);
    EXPECT_TRUE(desk.Get(w).visible) << "not yet: its thread has not run the command";
    desk.Unhang(w);
    EXPECT_FALSE(desk.Get(w).visible) << "the same end effect once it answers";
    desk.Get(w).hung = true;
    ShowHiddenWindow(w, true);
    EXPECT_EQ(desk.blockingCallsOnHung, 0);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    desk.Unhang(w);
    EXPECT_TRUE(desk.Get(w).visible);
}

// Each tray hide adds one icon keyed by (kOwner, window), with the window's small icon and its
// title cut to 127 characters (200 'x' in, 127 out). A window without an icon gets icon 0.
// Restoring from the tray removes only that window's icon and record.
TEST_F(Engine, HideToTrayAddsOneIconPerWindowAndRestoreRemovesIt) {
    Text longTitle(200, u'x');
    WinHandle a = desk.AddApp(longTitle, 0x10);
    WinHandle b = desk.AddApp(u"B");
    HideWindowToTray(a, kOwner);
    HideWindowToTray(b, kOwner);
    ASSERT_TRUE(fp.notifyIcons.Has(kOwner, a));
    const NotifyIconRecord& r = fp.notifyIcons.icons.at({kOwner, a});
    // These flags and this callback message are checked again after a re-add, which must reproduce
    // them exactly.
    EXPECT_EQ(r.flags, 7u);
    EXPECT_EQ(r.callbackMessage, 0x0432u);
    EXPECT_EQ(r.icon, 0x10u);
    EXPECT_EQ(r.tip, Text(127, u'x'));
    EXPECT_EQ(fp.notifyIcons.icons.at({kOwner, b}).icon, 0u) << "no icon: an icon without image";
    RestoreWindowFromTray(b, kOwner);
    EXPECT_FALSE(fp.notifyIcons.Has(kOwner, b));
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, a));
    EXPECT_TRUE(desk.Get(b).visible);
    EXPECT_FALSE(desk.Get(a).visible);
    EXPECT_EQ(HiddenWindows.Count(), 1);
}

// An icon would bring back a window that never went: none is added.
TEST_F(Engine, HideToTrayOfAnIneligibleWindowAddsNoIcon) {
    // Being maximised does not make the taskbar class eligible. HideWindowToTray adds no icon,
    // leaves the window visible and does not rewrite showCmd.
    fake::FakeWindow taskbar{.title = u"", .className = u"Shell_TrayWnd"};
    taskbar.placement.showCmd = SW_SHOWMAXIMIZED_;
    WinHandle w = desk.Add(taskbar);
    HideWindowToTray(w, kOwner);
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
    EXPECT_EQ(desk.Get(w).placement.showCmd, SW_SHOWMAXIMIZED_);
}

// Only kWM_LBUTTONDBLCLK and kWM_RBUTTONUP restore the window. Each other message in the loop
// leaves both the icon and the hidden window as they were.
TEST_F(Engine, TrayIconHandlerRestoresOnlyOnDoubleClickOrRightButtonUp) {
    WinHandle w = desk.AddApp(u"Tray me");
    HideWindowToTray(w, kOwner);
    for (std::int64_t ignored : {0x0200, 0x0201, 0x0202, 0x0204, 0x0207, 0x0208, 0x0206, 0x0209}) {
        HandleWindowTrayIcon(kOwner, w, ignored);
        ASSERT_TRUE(fp.notifyIcons.Has(kOwner, w)) << ignored;
        ASSERT_FALSE(desk.Get(w).visible) << ignored;
    }
    HandleWindowTrayIcon(kOwner, w, kWM_LBUTTONDBLCLK);
    EXPECT_FALSE(fp.notifyIcons.Has(kOwner, w));
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// A cloaked window reports visible but is not on screen: hiding it would only make a later
// restore-all show a window the user never saw. One cloaked after it was hidden comes back.
TEST_F(Engine, CloakedWindowsAreNotHiddenButHiddenOnesComeBackCloakedOrNot) {
    // A cloaked window still reports visible, so hide-all, HideWindow and HideWindowToTray each
    // have to check cloaking. All three leave the cloaked Calculator visible and unrecorded.
    WinHandle shown = desk.AddApp(u"On screen");
    WinHandle cloaked = desk.Add({.title = u"Calculator", .cloaked = true});
    HideAllVisibleWindows();
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{shown});
    EXPECT_TRUE(desk.Get(cloaked).visible);
    HideWindow(cloaked, true);
    HideWindowToTray(cloaked, kOwner);
    EXPECT_TRUE(desk.Get(cloaked).visible);
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{shown});

    // The same scenario runs through each of the three show paths. A window cloaked only after it
    // was hidden must still come back visible and lose its record.
    const std::pair<const char*, std::function<void(WinHandle)>> showPaths[] = {
        {"show", [](WinHandle w) { ShowHiddenWindow(w, true); }},
        {"restore all", [](WinHandle) { RestoreAllHiddenWindows(); }},
        {"from the tray", [](WinHandle w) { RestoreWindowFromTray(w, kOwner); }},
    };
    for (auto& [what, show] : showPaths) {
        SCOPED_TRACE(what);
        WinHandle w = desk.AddApp(u"Cloaked later");
        HideWindowToTray(w, kOwner);
        ASSERT_FALSE(desk.Get(w).visible);
        desk.Get(w).cloaked = true;  // moved to another virtual desktop meanwhile
        show(w);
        EXPECT_TRUE(desk.Get(w).visible);
        const auto hidden = Hidden();
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), w), 0);
        // Drops any records left by this round before the next round's window is hidden.
        RestoreAllHiddenWindows();
    }

    // Left hidden by an instance that crashed, and cloaked since: still taken back.
    WinHandle orphan = desk.Add({.title = u"Orphan", .visible = false, .cloaked = true});
    // AdoptOrphanedHiddenWindows looks for this tag. With the tag set, the invisible, cloaked
    // window is appended to HiddenWindows as its only record.
    fp.windowTags.SetTag(orphan, {1111, 132000000000000000ull});
    AdoptOrphanedHiddenWindows();
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{orphan});
}

// A program with higher rights refuses window changes. Its window is left alone: not hidden,
// not recorded, not marked, and the user is told once.
TEST_F(Engine, WindowOfHigherRightsIsLeftAloneAndTheUserToldOnce) {
    // Collects each refused title. Each case expects exactly one entry, although its window is
    // refused three times: two HideWindow calls and a hide-all.
    std::vector<Text> told;
    SetHideRefusedNotice([&](const Text& title) { told.push_back(title); });
    // The three refusals: the window's level is above ours, the window's level cannot be read, or
    // our own level cannot be read (ours is nullopt).
    struct Case {
        const char* what;
        fake::FakeWindow window;
        std::optional<std::uint32_t> ours;
    } cases[] = {
        {"its level is higher", {.title = u"Registry Editor", .integrity = 0x3000}, 0x2000},
        {"its level cannot be read, the hide is refused",
         {.title = u"Task Manager", .integrity = 0x3000, .integrityReadable = false},
         0x2000},
        {"our level cannot be read, the hide is refused",
         {.title = u"Services", .integrity = 0x3000},
         std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        desk.ownIntegrity = c.ours;
        WinHandle w = desk.Add(c.window);
        for (int i = 0; i < 2; ++i) HideWindow(w, true);
        HideAllVisibleWindows();
        EXPECT_TRUE(desk.Get(w).visible);
        EXPECT_EQ(HiddenWindows.Count(), 0);
        // No tag is left on a refused window either.
        EXPECT_FALSE(fp.windowTags.GetTag(w));
        EXPECT_EQ(told, std::vector<Text>{c.window.title});
        // Destroyed so that the next case's hide-all does not meet this window again and add to
        // its notices.
        desk.Destroy(w);
    }
    // With our level equal to the elevated window's, hide-all hides both it and the lower-level
    // window, and no notice is given.
    desk.ownIntegrity = 0x3000;  // run as administrator: it may hide them all
    WinHandle admin = desk.Add({.title = u"Registry Editor", .integrity = 0x3000});
    WinHandle lower = desk.Add({.title = u"Browser", .integrity = 0x1000});
    told.clear();
    HideAllVisibleWindows();
    EXPECT_FALSE(desk.Get(admin).visible);
    EXPECT_FALSE(desk.Get(lower).visible);
    EXPECT_TRUE(told.empty());
    // Cleared so the callback, which refers to the local `told`, is not kept after this test
    // returns.
    SetHideRefusedNotice(nullptr);
}

// A refused window in the middle of the enumeration does not stop the pass: A and B are still
// hidden in order, and the notice fires once.
TEST_F(Engine, HideAllHidesTheOthersAroundARefusedWindow) {
    int notices = 0;
    SetHideRefusedNotice([&](const Text&) { ++notices; });
    WinHandle a = desk.AddApp(u"A");
    WinHandle admin = desk.Add({.title = u"Elevated", .integrity = 0x3000});
    WinHandle b = desk.AddApp(u"B");
    HideAllVisibleWindows();
    EXPECT_EQ(Hidden(), (std::vector<WinHandle>{a, b}));
    EXPECT_TRUE(desk.Get(admin).visible);
    EXPECT_EQ(notices, 1);
    SetHideRefusedNotice(nullptr);
}

// Restore-all shows a window hidden to the tray but leaves its icon in place.
TEST_F(Engine, RestoreAllLeavesPerWindowIconsAlone) {
    WinHandle w = desk.AddApp(u"Tray me");
    HideWindowToTray(w, kOwner);
    RestoreAllHiddenWindows();
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
}

// What a new taskbar is shown: every icon still in use, as it was added.
TEST_F(Engine, NewTaskbarGetsBackEveryWindowIconStillInUse) {
    // Three windows give three varied icons: one with a 200-character title whose tip is cut, and
    // one with no icon image.
    WinHandle a = desk.AddApp(u"A", 0x10), b = desk.AddApp(Text(200, u'b'), 0x20),
              c = desk.AddApp(u"C");
    for (WinHandle w : {a, b, c}) HideWindowToTray(w, kOwner);
    const auto before = fp.notifyIcons.icons;
    ASSERT_EQ(before.size(), 3u);

    // Emptying the table, as after a shell restart. AddWindowTrayIconsAgain must add each
    // remembered icon with the same image, tip, flags and callback message.
    fp.notifyIcons.icons.clear();  // the shell restarted
    AddWindowTrayIconsAgain();
    ASSERT_EQ(fp.notifyIcons.icons.size(), 3u);
    for (const auto& [key, r] : before) {
        SCOPED_TRACE(key.second);
        const NotifyIconRecord& again = fp.notifyIcons.icons.at(key);
        EXPECT_EQ(again.icon, r.icon);
        EXPECT_EQ(again.tip, r.tip);
        EXPECT_EQ(again.flags, r.flags);
        EXPECT_EQ(again.callbackMessage, r.callbackMessage);
    }

    // Used after its window went away: only the record and the icon go.
    desk.Destroy(b);
    // A right-button-up on a destroyed window's icon drops its record and icon and shows nothing.
    HandleWindowTrayIcon(kOwner, b, kWM_RBUTTONUP);
    EXPECT_EQ(Hidden(), (std::vector<WinHandle>{a, c}));
    // With b gone and a restored from the tray, only c is added again. c stays hidden, because
    // re-adding an icon does not show its window.
    RestoreWindowFromTray(a, kOwner);  // shown from the menu
    fp.notifyIcons.icons.clear();
    AddWindowTrayIconsAgain();
    EXPECT_EQ(fp.notifyIcons.icons.size(), 1u);
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, c));
    EXPECT_FALSE(desk.Get(c).visible);

    // Removing all icons also forgets them, so the next re-add has nothing to add.
    RemoveAllWindowTrayIcons();
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
    AddWindowTrayIconsAgain();
    EXPECT_TRUE(fp.notifyIcons.icons.empty()) << "removed icons are forgotten";
}

// A second tray hide of the same window, after its program re-showed it with a new title and icon,
// is refused and keeps the first icon. The re-add still brings back "First title" with icon 0x10.
TEST_F(Engine, IconAddedTwiceComesBackAsFirstShownAndARefusedOneWithTheNextTaskbar) {
    WinHandle w = desk.AddApp(u"First title", 0x10);
    HideWindowToTray(w, kOwner);
    desk.Get(w).visible = true;  // its program showed it again, renamed, with another icon
    desk.Get(w).title = u"Second title";
    desk.Get(w).iconSmall2 = 0x30;
    HideWindowToTray(w, kOwner);  // refused: the first icon stays
    // WindowTrayIcons() lists the remembered icons: still one entry for w.
    ASSERT_EQ(WindowTrayIcons().size(), 1u);
    fp.notifyIcons.icons.clear();
    AddWindowTrayIconsAgain();
    EXPECT_EQ(fp.notifyIcons.icons.at({kOwner, w}).tip, u"First title");
    EXPECT_EQ(fp.notifyIcons.icons.at({kOwner, w}).icon, 0x10u);

    // No taskbar at the moment of hiding: the icon appears with the next one.
    WinHandle late = desk.AddApp(u"Late");
    fp.notifyIcons.icons[{kOwner, late}] = {};  // stands for any refusal
    // The add fails because an entry for (kOwner, late) is already in the table. The icon is still
    // remembered and appears with the next AddWindowTrayIconsAgain.
    HideWindowToTray(late, kOwner);
    fp.notifyIcons.icons.clear();
    AddWindowTrayIconsAgain();
    ASSERT_TRUE(fp.notifyIcons.Has(kOwner, late));
    EXPECT_EQ(fp.notifyIcons.icons.at({kOwner, late}).tip, u"Late");
}

}  // namespace
}  // namespace oxm
