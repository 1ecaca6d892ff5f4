// Assigning the main form's hotkeys and dispatching their presses.
#include <algorithm>
#include <tuple>

#include "MainFormFixture.h"

namespace oxm::test {
namespace {

// The default rows, as the tests below use them: row 0 hides on F4, row 1 hides to the tray on F3,
// and row 2 opens the menu on F2, all without modifiers. No row holds F5.
constexpr std::uint16_t kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116;

// FormCreate runs first, so every row is registered before a test body starts.
class HotKeyTest : public MainFormTest {
  protected:
    HotKeyTest() { form->FormCreate(); }
    struct Snapshot {
        std::int32_t mods;
        std::uint16_t vk;
        std::int32_t id;
        bool operator==(const Snapshot&) const = default;
    };
    // One row reduced to its modifiers, key and registration id, so a whole row can be compared at
    // once.
    static Snapshot Row(int i) {
        return {HotKeys[i].KeyModifiers, HotKeys[i].VirtualKey, HotKeys[i].HotKeyId};
    }
    // Sorted so that two snapshots compare equal whatever order the fake registered them in.
    std::vector<std::tuple<WinHandle, int, std::uint32_t, std::uint32_t>> Registered() const {
        std::vector<std::tuple<WinHandle, int, std::uint32_t, std::uint32_t>> out;
        for (auto& r : fp.hotkeys.registered) out.emplace_back(r.w, r.id, r.mods, r.vk);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Counts the registrations of one combination; 1 means exactly one row holds it.
    int Holding(std::uint32_t mods, std::uint32_t vk) const {
        return static_cast<int>(
            std::count_if(fp.hotkeys.registered.begin(), fp.hotkeys.registered.end(),
                          [&](auto& r) { return r.mods == mods && r.vk == vk; }));
    }
    // Presses a combination with a fresh window in the foreground; true when it was hidden.
    bool PressHides(std::uint32_t mods, std::uint32_t vk) {
        // A new window for each press, so a press that does nothing cannot pass on an earlier
        // hide.
        WinHandle w = desk.AddApp(u"Foreground");
        desk.foreground = w;
        form->WMHotKey(HotKeyLParam(mods, vk));
        return !desk.Get(w).visible;
    }
};

// Assigning F5 to row 0 keeps the row's id, registers F5, releases F4 and stores "F5". The Assign
// button stays enabled afterwards.
TEST_F(HotKeyTest, SuccessfulAssignMovesTheRowAndReleasesItsOldCombination) {
    const int id = HotKeys[0].HotKeyId;
    form->BtnSetHideKey.SetEnabled(true);
    form->hkHideWindow.SetHotKey(kF5);
    form->BtnSetHideKey.Click();

    EXPECT_EQ(form->StatusBar1.PanelText(), u"Hotkey set successfully.");
    EXPECT_TRUE(app.warnings.empty());
    EXPECT_EQ(Row(0), (Snapshot{0, kF5, id}));
    EXPECT_EQ(Holding(0, kF5), 1);
    EXPECT_EQ(Holding(0, kF4), 0) << "the old combination is released";
    EXPECT_EQ(Stored(u"keyHideWindow"), u"F5");
    EXPECT_TRUE(form->BtnSetHideKey.Enabled());
    EXPECT_FALSE(PressHides(0, kF4));
    EXPECT_TRUE(PressHides(0, kF5));

    // The released combination is free for another row.
    form->hkTrayWindow.SetHotKey(kF4);
    form->BtnSetTrayHotkey.Click();
    EXPECT_TRUE(app.warnings.empty());
    EXPECT_EQ(HotKeys[1].VirtualKey, kF4);
    EXPECT_EQ(Stored(u"keyPutToTray"), u"F4");
    EXPECT_EQ(Holding(0, kF3), 0);
}

// Two failures: a combination another program holds, and F3, which row 1 holds. Each gives one
// warning and leaves the registrations, rows and stored text unchanged, while the editor keeps
// what was typed.
TEST_F(HotKeyTest, FailedAssignWarnsAndKeepsThePreviousCombinationWorking) {
    // In the editor code, 0x4000 stands for modifier 2 (see the Ctrl+F9 case below), so this entry
    // blocks the first case's code.
    fp.hotkeys.takenElsewhere.insert({2, 'A'});
    struct Case {
        const char* what;
        std::uint16_t code;
    } cases[] = {{"taken by another program", 0x4000 | 'A'}, {"held by another row", kF3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.warnings.clear();
        const auto registered = Registered();
        const Snapshot rows[3] = {Row(0), Row(1), Row(2)};

        form->BtnSetHideKey.SetEnabled(true);
        form->hkHideWindow.SetHotKey(c.code);
        form->BtnSetHideKey.Click();

        // A failure is reported through a warning dialog, not a message box, and the status panel
        // stays empty.
        EXPECT_EQ(app.warnings, std::vector<Text>{MsgHotKeyFailed});
        EXPECT_TRUE(form->StatusBar1.PanelText().empty());
        EXPECT_EQ(Registered(), registered);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(i), rows[i]) << i;
        EXPECT_EQ(Stored(u"keyHideWindow"), u"F4");
        EXPECT_EQ(form->hkHideWindow.HotKey(), c.code) << "the editor keeps what was typed";
        EXPECT_TRUE(form->BtnSetHideKey.Enabled());
        EXPECT_TRUE(PressHides(0, kF4)) << "the old combination still works";
    }
    EXPECT_TRUE(app.boxes.empty());
}

// Assigning F2 to the row that already holds it succeeds without re-registering: the sorted
// registrations are unchanged, and F2 is still held once.
TEST_F(HotKeyTest, AssigningTheCombinationARowAlreadyHoldsSucceeds) {
    const auto registered = Registered();
    form->hkAppMenu.SetHotKey(kF2);
    form->BtnSetAppMenuKey.Click();
    EXPECT_TRUE(app.warnings.empty());
    EXPECT_EQ(form->StatusBar1.PanelText(), MsgHotKeySet);
    EXPECT_EQ(Registered(), registered);
    EXPECT_EQ(Holding(0, kF2), 1);
    EXPECT_EQ(Stored(u"keyAppMenu"), u"F2");
}

// Row 0 fails at FormCreate because F4 is taken elsewhere. Once F4 is free, assigning it registers
// the row and gives it a nonzero id.
TEST_F(MainFormTest, RowThatFailedAtStartIsAssignedOnceItsKeyIsFree) {
    fp.hotkeys.takenElsewhere.insert({0, kF4});
    form->FormCreate();
    fp.hotkeys.takenElsewhere.clear();
    form->hkHideWindow.SetHotKey(kF4);
    form->BtnSetHideKey.Click();
    EXPECT_TRUE(app.warnings.empty());
    EXPECT_EQ(HotKeys[0].VirtualKey, kF4);
    EXPECT_NE(HotKeys[0].HotKeyId, 0);
    EXPECT_TRUE(fp.hotkeys.IsRegistered(0, kF4));
    EXPECT_EQ(Stored(u"keyHideWindow"), u"F4");
}

// Row 0 hides the foreground window with a record, and adds no tray icon and opens no menu.
TEST_F(HotKeyTest, RowZeroHidesTheForegroundWindowAndRemembersIt) {
    WinHandle w = desk.AddApp(u"Editor");
    desk.foreground = w;
    form->WMHotKey(HotKeyLParam(0, kF4));
    EXPECT_FALSE(desk.Get(w).visible);
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Handle, w);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
    EXPECT_TRUE(menu.points.empty());
}

// Row 1 hides to an icon keyed by the form's own handle, carrying the window's icon 0x77.
TEST_F(HotKeyTest, RowOneHidesTheForegroundWindowToAnIconOwnedByTheForm) {
    WinHandle w = desk.AddApp(u"Player", 0x77);
    desk.foreground = w;
    form->WMHotKey(HotKeyLParam(0, kF3));
    EXPECT_FALSE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 1);
    ASSERT_TRUE(fp.notifyIcons.Has(formPeer.handle, w));
    EXPECT_EQ(fp.notifyIcons.icons.at({formPeer.handle, w}).icon, 0x77u);
    EXPECT_TRUE(menu.points.empty());
}

// Neither key touches a window that may not be hidden, and F3 gives it no icon.
TEST_F(HotKeyTest, HideKeysLeaveAWindowThatMayNotBeHiddenAloneAndGiveItNoIcon) {
    // Each window is pressed with both hide keys. None is hidden or recorded, and none gets an
    // icon.
    struct Case {
        const char* what;
        fake::FakeWindow window;
    } cases[] = {
        {"cloaked", {.title = u"Windows Input Experience", .cloaked = true}},
        {"untitled", {.title = u""}},
        {"of a program with higher rights", {.title = u"Admin tool", .integrity = 0x3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinHandle w = desk.Add(c.window);
        desk.foreground = w;
        form->WMHotKey(HotKeyLParam(0, kF4));
        form->WMHotKey(HotKeyLParam(0, kF3));
        EXPECT_TRUE(desk.Get(w).visible);
        EXPECT_EQ(HiddenWindows.Count(), 0);
        EXPECT_TRUE(fp.notifyIcons.icons.empty());
        desk.Destroy(w);
    }
}

// The settings window is the program's own: the keys never hide it into the hidden list, and
// neither the menu nor a hide-all lists it.
TEST_F(MainFormTest, SettingsWindowIsNeverHiddenIntoTheListNorListed) {
    // The form's handle is made a real desktop window, so both keys and hide-all could reach it.
    // It must stay visible and be left out of the menu's visible section.
    formPeer.handle = desk.AddApp(u"Qualdrex Pallion");
    form->FormCreate();
    formPeer.visible = true;
    desk.foreground = formPeer.handle;
    for (std::uint32_t key : {kF4, kF3}) form->WMHotKey(HotKeyLParam(0, key));
    EXPECT_TRUE(desk.Get(formPeer.handle).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
    form->HideAllWindows1->Click();
    EXPECT_EQ(HiddenWindows.Count(), 0);
    form->pmnuTrayPopup();
    EXPECT_TRUE(Section(form->PmnuVisibledWindows).empty());
}

// With one of the editors focused, every hotkey of ours is the key typed into it: nothing is
// hidden, no menu opens, and the editor's Assign button comes on.
TEST_F(HotKeyTest, HotkeysPressedInAFocusedEditorAreTypedIntoIt) {
    // Registers the show-last row's key too, so each of the four editors can be tested with it.
    form->hkShowLast.SetHotKey(0x4000 | 120);  // Ctrl+F9
    form->BtnSetShowLastKey.Click();
    ASSERT_TRUE(app.warnings.empty());
    WinHandle user = desk.AddApp(u"User's window");
    struct Case {
        std::uint32_t mods, vk;
        std::uint16_t typed;
    } keys[] = {{0, kF4, kF4}, {0, kF3, kF3}, {0, kF2, kF2}, {2, 120, 0x4000 | 120}};
    ui::THotKey* editors[] = {&form->hkHideWindow, &form->hkTrayWindow, &form->hkAppMenu,
                              &form->hkShowLast};
    ui::TButton* buttons[] = {&form->BtnSetHideKey, &form->BtnSetTrayHotkey,
                              &form->BtnSetAppMenuKey, &form->BtnSetShowLastKey};
    for (int e = 0; e < 4; ++e) {
        for (const Case& k : keys) {
            SCOPED_TRACE(::testing::Message() << "editor " << e << ", key " << k.vk);
            form->FormShow();
            formPeer.focused = editors[e];
            desk.foreground = user;
            form->WMHotKey(HotKeyLParam(k.mods, k.vk));
            EXPECT_EQ(editors[e]->HotKey(), k.typed);
            EXPECT_TRUE(buttons[e]->Enabled());
            EXPECT_TRUE(desk.Get(user).visible);
            EXPECT_EQ(HiddenWindows.Count(), 0);
            EXPECT_TRUE(menu.points.empty());
        }
    }
    // Focus elsewhere on the window: the keys act as ever.
    formPeer.focused = &form->Button1;
    // With a button focused instead of an editor, F4 hides the user's window again.
    form->WMHotKey(HotKeyLParam(0, kF4));
    EXPECT_FALSE(desk.Get(user).visible);
}

// With the tray icon turned off in the registry, F2 still opens the menu. It opens at the work
// area's size, so {40, 0, 840, 560} gives (840 - 40, 560 - 0) = (800, 560).
TEST_F(MainFormTest, RowTwoOpensTheRebuiltMenuAtTheWorkAreaSizeEvenWithoutTheTrayIcon) {
    fp.registry.PutDword(kKey, u"SystemTray", 0);
    form->FormCreate();
    ASSERT_FALSE(form->TrayIcon1.Visible());
    desk.workArea = {40, 0, 840, 560};
    WinHandle w = desk.AddApp(u"Notes");
    const int visibleHeader = IndexOf(form->PmnuVisibledWindows);
    // The menu is rebuilt before it opens, so the item just under the visible header is Notes,
    // added after FormCreate. Choosing it hides Notes.
    menu.choose = visibleHeader + 1;  // the window item, once the menu is rebuilt

    form->WMHotKey(HotKeyLParam(0, kF2));
    ASSERT_EQ(menu.points.size(), 1u);
    EXPECT_EQ(menu.points[0], (Point{800, 560}));
    ASSERT_GT(menu.shown[0].size(), static_cast<std::size_t>(visibleHeader + 1));
    EXPECT_EQ(menu.shown[0][visibleHeader + 1], u"Notes");
    EXPECT_FALSE(desk.Get(w).visible) << "the chosen item ran";
}

// Rows 1 and 2 get row 0's combination. One press runs all three in row order: row 0 hides with a
// record, row 1 adds an icon but no second record, and row 2 opens the menu listing the window
// under the hidden header.
TEST_F(HotKeyTest, EveryMatchingRowActsOnItsOwn) {
    for (int row : {1, 2}) {
        HotKeys[row].KeyModifiers = HotKeys[0].KeyModifiers;
        HotKeys[row].VirtualKey = HotKeys[0].VirtualKey;
    }
    WinHandle w = desk.AddApp(u"All three");
    desk.foreground = w;
    form->WMHotKey(HotKeyLParam(0, kF4));

    EXPECT_FALSE(desk.Get(w).visible) << "row 0";
    EXPECT_EQ(HiddenWindows.Count(), 1) << "row 1 finds the window already hidden";
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, w)) << "row 1";
    ASSERT_EQ(menu.shown.size(), 1u) << "row 2";
    const auto& shown = menu.shown[0];
    const int hiddenHeader = IndexOf(form->PmnuInvisibledWindows);
    ASSERT_GT(shown.size(), static_cast<std::size_t>(hiddenHeader + 1));
    EXPECT_EQ(shown[hiddenHeader + 1], u"All three") << "the rows run in order";
}

TEST_F(HotKeyTest, CombinationsMatchingNoRowDoNothing) {
    // A row triggers only when both modifiers and key match exactly.
    const std::int64_t lParams[] = {
        HotKeyLParam(2, kF4),  // right key, other modifiers
        HotKeyLParam(0, kF5),  // a key no row holds
        HotKeyLParam(0, 0),    // no row was left unregistered, so nothing holds key 0
        HotKeyLParam(4, kF2),
    };
    WinHandle w = desk.AddApp(u"Untouched");
    desk.foreground = w;
    for (std::int64_t lp : lParams) form->WMHotKey(lp);
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
    EXPECT_TRUE(menu.points.empty());
    EXPECT_TRUE(app.boxes.empty());
}

// The menu takes the foreground while it is open; afterwards the user's window has it back,
// unless the chosen command brought a window up itself.
TEST_F(HotKeyTest, MenuKeyGivesTheForegroundBackUnlessTheCommandActivatedAWindow) {
    // Whether the foreground goes back to the user's window after the menu closes depends on the
    // chosen command.
    struct Case {
        const char* what;
        std::function<int()> choose;  // run while the menu is open
        bool givenBack;
    };
    // Reassigned in each round and read by the case lambdas through their captures.
    WinHandle user = 0, other = 0, hidden = 0;
    const Case cases[] = {
        {"dismissed", [] { return -1; }, true},
        {"a toggle", [&] { return IndexOf(form->HideDesktopIcons1); }, true},
        {"hiding another window", [&] { return IndexOf(form->PmnuVisibledWindows) + 1; }, true},
        {"showing a hidden window", [&] { return IndexOf(form->PmnuInvisibledWindows) + 1; },
         false},
        {"showing the main window", [&] { return IndexOf(form->Donothing1); }, false},
        {"exit, restoring the hidden window",
         [&] {
             fp.registry.PutDword(kKey, u"ExitRestoreWindow", 1);
             return IndexOf(form->Exit1);
         },
         false},
        {"exit, leaving it hidden",
         [&] {
             fp.registry.PutDword(kKey, u"ExitRestoreWindow", 0);
             return IndexOf(form->Exit1);
         },
         true},
        {"dismissed after the user's window closed",
         [&] {
             desk.Destroy(user);
             return -1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts with one hidden window, so the show and exit-with-restore cases have a
        // window to bring up.
        HiddenWindows.Clear();
        formPeer.visible = false;
        hidden = desk.AddApp(u"Hidden before");
        HideWindow(hidden, true);
        other = desk.AddApp(u"Other");
        user = desk.AddApp(u"User's window");
        desk.foreground = user;
        // While the menu is open, the application window holds the foreground; the case then picks
        // the item.
        menu.whileOpen = [&] {
            desk.foreground = app.appWindow;
            menu.choose = c.choose();
        };
        form->WMHotKey(HotKeyLParam(0, kF2));
        if (c.givenBack)
            EXPECT_EQ(desk.foreground, user);
        else
            EXPECT_NE(desk.foreground, user);
        // Removes this round's windows before the next round adds its own.
        desk.Destroy(other);
        if (desk.Find(user)) desk.Destroy(user);
    }
}

// Hotkeys pressed while Track is running neither open a second menu nor hide anything. Once Track
// has returned, F2 opens the menu again.
TEST_F(HotKeyTest, HotkeysDoNothingWhileTheMenuIsOpen) {
    WinHandle w = desk.AddApp(u"Under the menu");
    desk.foreground = w;
    menu.whileOpen = [&] {
        // Held or pressed again: none of them may stack a menu or act behind it.
        for (std::uint32_t key : {kF2, kF2, kF4, kF3}) form->WMHotKey(HotKeyLParam(0, key));
    };
    form->WMHotKey(HotKeyLParam(0, kF2));
    EXPECT_EQ(menu.points.size(), 1u);
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());

    menu.whileOpen = nullptr;
    form->WMHotKey(HotKeyLParam(0, kF2));
    EXPECT_EQ(menu.points.size(), 2u) << "closed, the menu opens again";
}

TEST_F(HotKeyTest, PressAfterAnAssignFollowsTheNewCombinationWithModifiers) {
    // Shift+Alt in the editor (0x2000 | 0x8000) becomes modifiers 4 | 1 in row 1, stored as the
    // text "Shift+Alt+T".
    form->hkTrayWindow.SetHotKey(0x2000 | 0x8000 | 'T');  // Shift+Alt+T
    form->BtnSetTrayHotkey.Click();
    ASSERT_TRUE(app.warnings.empty());
    EXPECT_EQ(HotKeys[1].KeyModifiers, 4 | 1);
    EXPECT_EQ(Stored(u"keyPutToTray"), u"Shift+Alt+T");
    WinHandle w = desk.AddApp(u"Chat");
    desk.foreground = w;
    // HotKeyLParam puts modifiers in the low 16 bits and the key above them, so (5, 'T') gives 5 |
    // 'T' << 16, which matches row 1.
    form->WMHotKey(HotKeyLParam(5, 'T'));
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, w));
}

}  // namespace
}  // namespace oxm::test
