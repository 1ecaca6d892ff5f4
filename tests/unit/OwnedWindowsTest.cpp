// A window's owned windows (dialogs, palettes, and theirs) go and come back with it by every
// path, and the show-last key brings back the newest hidden window.
#include <algorithm>
#include <functional>
#include <string>

#include "MainFormFixture.h"
#include "engine/HideRules.h"

namespace oxm::test {
namespace {

// F3 and F4 are pressed without modifiers. Ctrl+F9 is the show-last key the constructor stores.
constexpr std::uint16_t kF3 = 114, kF4 = 115, kF9 = 120;
constexpr std::uint32_t kCtrl = 2;

// Turns a handle into the decimal text that a window item's Hint holds.
Text Decimal(std::uint32_t v) {
    std::string s = std::to_string(v);
    return Text(s.begin(), s.end());
}

// Notes owns Find and Palette, and Find owns Options: two deep. Print is a dialog of Notes
// that was not on screen. The palette was the one active last, below the find dialog.
class OwnedWindowsTest : public MainFormTest {
  protected:
    // The show-last key is stored before FormCreate, so creation registers it as HotKeys[3].
    OwnedWindowsTest() {
        fp.registry.PutString(kKey, u"keyShowLast", u"Ctrl+F9");
        form->FormCreate();
        other = desk.AddApp(u"Other");
        notes = desk.AddApp(u"Notes", 0x61);
        print = desk.Add({.owner = notes, .title = u"Print", .visible = false});
        palette = desk.Add({.owner = notes, .title = u"Palette"});
        find = desk.Add({.owner = notes, .title = u"Find"});
        options = desk.Add({.owner = find, .title = u"Options"});
        desk.Get(notes).lastActive = palette;
        // Another window is in front, so no group member starts as the foreground.
        desk.foreground = other;
    }
    // Print is left out because it was never on screen, and no hide ever takes it.
    std::vector<WinHandle> Group() const { return {notes, palette, find, options}; }
    // The group's windows as they lie, front first.
    std::vector<WinHandle> GroupZOrder() const {
        std::vector<WinHandle> out;
        const auto group = Group();
        for (WinHandle w : desk.ZOrder())
            if (std::find(group.begin(), group.end(), w) != group.end()) out.push_back(w);
        return out;
    }
    // Delivers the hotkey as the form's hotkey message, with modifiers and key packed by
    // HotKeyLParam.
    void Press(std::uint32_t mods, std::uint16_t vk) { form->WMHotKey(HotKeyLParam(mods, vk)); }
    // Clicks the menu item of a window in one of the menu's window sections.
    bool ClickItem(ui::TMenuItem* header, WinHandle w) {
        // Rebuilds the menu first so the click reaches the items for the current state.
        form->pmnuTrayPopup();
        for (ui::TMenuItem* item : Section(header))
            if (item->Hint == Decimal(w)) {
                item->Click();
                return true;
            }
        // Returns false when no item carries the handle; callers assert on it.
        return false;
    }
    // Handles of the hidden records in record order.
    static std::vector<WinHandle> Hidden() {
        std::vector<WinHandle> out;
        for (int i = 0; i < HiddenWindows.Count(); ++i)
            out.push_back(HiddenWindows.Items(i).Handle);
        return out;
    }
    // Rebuilds the menu and returns the captions of the hidden section, newest first.
    std::vector<Text> HiddenItems() {
        form->pmnuTrayPopup();
        return Captions(Section(form->PmnuInvisibledWindows));
    }

    WinHandle other = 0, notes = 0, print = 0, palette = 0, find = 0, options = 0;
    // Used only by the hide-rule path, which sets the form as its owner before giving it a rule.
    HideRulesEngine rules;
};

// Every hide path is paired with every show path. The icon double-click is tried only after the
// two hides that give an icon: 6 × 3 + 2 × 1 = 20 cases.
TEST_F(OwnedWindowsTest, GroupGoesAndComesBackByEveryPathInItsOrderWithTheActiveOneOnTop) {
    struct Path {
        const char* name;
        // For a hide, whether it gives the window a tray icon. For a show, whether it needs one.
        bool icon;  // a hide that gives an icon; a show that needs one
        std::function<void()> act;
    };
    // F4 with the two-deep dialog in front still hides the whole group from Notes down.
    const Path hides[] = {
        {"F4 on the dialog two deep", false,
         [this] {
             desk.foreground = options;
             Press(0, kF4);
         }},
        {"F3 on the palette", true,
         [this] {
             desk.foreground = palette;
             Press(0, kF3);
         }},
        {"menu item", false, [this] { ASSERT_TRUE(ClickItem(form->PmnuVisibledWindows, notes)); }},
        {"hide-all", false, [this] { form->HideAllWindows1->Click(); }},
        {"hide rule", false,
         [this] {
             // A rule matching the title "Notes" hides the group; the checks after act rely on
             // SetRules applying it.
             rules.SetOwner(formPeer.handle);
             rules.SetRules({HideRule{u"", u"Notes", kRuleHide}});
         }},
        {"right-click on the minimise button", true,
         [this] { form->WMMinimizeButtonToTray(notes); }},
    };
    const Path shows[] = {
        {"menu item", false,
         [this] { ASSERT_TRUE(ClickItem(form->PmnuInvisibledWindows, notes)); }},
        {"show-last key", false, [this] { Press(kCtrl, kF9); }},
        {"restore all", false,
         [this] {
             // Tag 0 makes the hide-all toggle restore.
             form->HideAllWindows1->Tag = 0;
             form->HideAllWindows1->Click();
         }},
        {"icon double-click", true, [this] { form->WMWindowTrayIcon(notes, kWM_LBUTTONDBLCLK); }},
    };
    for (const Path& h : hides) {
        for (const Path& s : shows) {
            // Skips a show that needs an icon after a hide that made none.
            if (s.icon && !h.icon) continue;
            SCOPED_TRACE(std::string(h.name) + ", then " + s.name);
            // The group starts as options, find, palette, notes. The reset at the end of each case
            // restores this order.
            ASSERT_EQ(GroupZOrder(), (std::vector<WinHandle>{options, find, palette, notes}));
            h.act();
            for (WinHandle w : Group()) {
                // Each group window is hidden and marked with this instance's tag.
                EXPECT_FALSE(desk.Get(w).visible) << test::Narrow(desk.Get(w).title);
                EXPECT_EQ(fp.windowTags.GetTag(w), fp.windowTags.self)
                    << test::Narrow(desk.Get(w).title);
            }
            EXPECT_FALSE(desk.Get(print).visible);
            // Print was already hidden and is left untouched and unmarked.
            EXPECT_FALSE(fp.windowTags.GetTag(print))
                << "a dialog not on screen is not the group's";
            const std::vector<Text> items = HiddenItems();
            // The group appears once, as Notes. Its dialogs get no items of their own.
            EXPECT_EQ(std::count(items.begin(), items.end(), u"Notes"), 1);
            for (Text dialog : {u"Find", u"Options", u"Palette", u"Print"})
                EXPECT_EQ(std::count(items.begin(), items.end(), dialog), 0)
                    << test::Narrow(dialog);
            // Only F3 and the minimise-button path leave a tray icon, and it belongs to Notes.
            EXPECT_EQ(fp.notifyIcons.icons.size(), h.icon ? 1u : 0u);
            if (h.icon) EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, notes));

            s.act();
            for (WinHandle w : Group()) {
                EXPECT_TRUE(desk.Get(w).visible) << test::Narrow(desk.Get(w).title);
                EXPECT_FALSE(fp.windowTags.GetTag(w)) << test::Narrow(desk.Get(w).title);
            }
            EXPECT_FALSE(desk.Get(print).visible) << "never shown for it";
            // The palette, active when hidden, on top and active; the others in their order.
            EXPECT_EQ(GroupZOrder(), (std::vector<WinHandle>{palette, options, find, notes}));
            EXPECT_EQ(desk.GetLastActivePopup(notes), palette);
            // Restoring all after hiding all, the other window comes back after the group.
            const bool otherAfter =
                std::string(h.name) == "hide-all" && std::string(s.name) == "restore all";
            EXPECT_EQ(desk.foreground, otherAfter ? other : palette);
            // Restore-all leaves the per-window icons to their double-click, as it always has.
            if (std::string(s.name) != "restore all") EXPECT_TRUE(fp.notifyIcons.icons.empty());
            const auto hidden = Hidden();
            EXPECT_EQ(std::count(hidden.begin(), hidden.end(), notes), 0);

            // Back as the next case finds it.
            HiddenWindows.Clear();
            RemoveAllWindowTrayIcons();
            desk.Get(other).visible = true;
            form->HideAllWindows1->Tag = 1;
            rules.SetRules({});
            desk.SetForegroundWindow(find);
            desk.SetForegroundWindow(options);
            desk.Get(notes).lastActive = palette;
            desk.foreground = other;
        }
    }
}

TEST_F(OwnedWindowsTest, OwnerThatWasActiveComesBackActiveUnderItsDialogs) {
    // Making Notes active keeps its dialogs above it. After the round trip, Notes, not a dialog,
    // must get the focus back.
    desk.SetForegroundWindow(notes);  // its dialogs stay above it
    desk.foreground = other;
    ASSERT_EQ(GroupZOrder(), (std::vector<WinHandle>{options, find, palette, notes}));
    HideWindow(notes, true);
    ShowHiddenWindow(notes, true);
    EXPECT_EQ(GroupZOrder(), (std::vector<WinHandle>{options, find, palette, notes}));
    EXPECT_EQ(desk.foreground, notes);
}

TEST_F(OwnedWindowsTest, WhatTheProgramDidWithItsDialogsWhileHiddenStaysDone) {
    HideWindow(notes, true);
    // While the group is hidden, its program closes the palette, shows Find itself and opens a new
    // dialog.
    desk.Destroy(palette);                                                // closed
    desk.Get(find).visible = true;                                        // shown again by itself
    const WinHandle late = desk.Add({.owner = notes, .title = u"Late"});  // opened meanwhile
    EXPECT_TRUE(desk.Get(late).visible) << "not hidden for it";
    EXPECT_FALSE(fp.windowTags.GetTag(late));
    // Clears the log so that only the placements written by the show are counted.
    desk.placementsWritten.clear();

    ShowHiddenWindow(notes, true);
    EXPECT_TRUE(desk.Get(notes).visible);
    EXPECT_TRUE(desk.Get(options).visible);
    std::vector<WinHandle> placed;
    for (const auto& [w, wp] : desk.placementsWritten) placed.push_back(w);
    // Placements go to Notes, Find and Options. The destroyed palette and the dialog opened later
    // get none.
    EXPECT_EQ(placed, (std::vector<WinHandle>{notes, find, options}))
        << "only what was hidden comes back";
    EXPECT_EQ(desk.foreground, notes) << "the active palette is gone: the owner keeps the focus";
    EXPECT_FALSE(fp.windowTags.GetTag(find));
}

TEST_F(OwnedWindowsTest, HotkeysActOnTheRootOwnerOfTheForegroundWindowOnly) {
    // The foreground dialog's owner may not be hidden (untitled): nothing is, not even the dialog.
    const WinHandle untitled = desk.AddApp(u"");
    const WinHandle itsDialog = desk.Add({.owner = untitled, .title = u"Dialog"});
    desk.foreground = itsDialog;
    Press(0, kF4);
    Press(0, kF3);
    EXPECT_TRUE(desk.Get(itsDialog).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    // A dialog of another program's window in front hides that group, not this one.
    desk.foreground = find;
    Press(0, kF4);
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{notes});
    EXPECT_TRUE(desk.Get(other).visible);
}

TEST_F(OwnedWindowsTest, GroupLeftHiddenByACrashIsTakenBackWithItsOwner) {
    auto& tags = fp.windowTags;
    const InstanceId crashed = tags.self;
    HideWindow(notes, true);
    // Dropping the records and changing the instance id makes the marks left on the windows look
    // like those of a crashed instance.
    HiddenWindows.Clear();  // the process that held the record is gone
    tags.self = {crashed.processId + 1, crashed.startTime + 1};

    AdoptOrphanedHiddenWindows();
    ASSERT_EQ(Hidden(), std::vector<WinHandle>{notes}) << "its dialogs are no records of their own";
    // A single record for Notes, with its dialogs listed front first as Owned.
    EXPECT_EQ(HiddenWindows.Items(0).Owned, (std::vector<WinHandle>{options, find, palette}));
    for (WinHandle w : Group()) EXPECT_EQ(tags.GetTag(w), tags.self);
    EXPECT_FALSE(tags.GetTag(print));

    ShowHiddenWindow(notes, true);
    for (WinHandle w : Group()) {
        EXPECT_TRUE(desk.Get(w).visible);
        EXPECT_FALSE(tags.GetTag(w));
    }
    // Showing the adopted record restores the palette on top and active, as a normal hide would.
    EXPECT_EQ(GroupZOrder(), (std::vector<WinHandle>{palette, options, find, notes}));
    EXPECT_EQ(desk.foreground, palette);
}

TEST_F(OwnedWindowsTest, LeavingWindowsHiddenAtExitClearsTheDialogsMarksToo) {
    HideWindow(notes, true);
    // Leaving windows hidden at exit removes the mark from the owner and from each of its dialogs.
    LeaveHiddenWindowsHidden();
    for (WinHandle w : Group()) EXPECT_FALSE(fp.windowTags.GetTag(w));
}

TEST_F(OwnedWindowsTest, ShowLastKeyShowsTheNewestStillHiddenWhicheverWayItWent) {
    const WinHandle a = desk.AddApp(u"A"), b = desk.AddApp(u"B", 0x62), c = desk.AddApp(u"C");
    const WinHandle closed = desk.AddApp(u"Closed"), reshown = desk.AddApp(u"Reshown");
    // With no record at all, the key writes no placement.
    Press(kCtrl, kF9);  // nothing hidden: nothing happens
    EXPECT_TRUE(desk.placementsWritten.empty());

    desk.foreground = a;
    Press(0, kF4);
    desk.foreground = b;
    Press(0, kF3);
    ASSERT_TRUE(ClickItem(form->PmnuVisibledWindows, c));
    HideWindow(closed, true);
    HideWindow(reshown, true);
    desk.Destroy(closed);
    desk.Get(reshown).visible = true;  // its program showed it itself
    // Closed is destroyed and Reshown is visible again, yet both are still listed, Reshown as the
    // newest.
    ASSERT_EQ(HiddenItems().front(), u"Reshown");

    // Each press skips Reshown and Closed and shows the newest window still hidden: C, then B,
    // then A. The skipped records stay listed.
    const std::pair<WinHandle, std::vector<Text>> steps[] = {
        {c, {u"Reshown", u"Closed", u"B", u"A"}},
        {b, {u"Reshown", u"Closed", u"A"}},
        {a, {u"Reshown", u"Closed"}},
    };
    for (const auto& [shown, left] : steps) {
        Press(kCtrl, kF9);
        EXPECT_TRUE(desk.Get(shown).visible) << test::Narrow(desk.Get(shown).title);
        EXPECT_EQ(HiddenItems(), left) << test::Narrow(desk.Get(shown).title);
    }
    // Showing B also removed the tray icon F3 gave it.
    EXPECT_TRUE(fp.notifyIcons.icons.empty()) << "B's icon went with it";
    desk.placementsWritten.clear();
    // Only skipped records are left, so this press writes no placement.
    Press(kCtrl, kF9);
    EXPECT_TRUE(desk.placementsWritten.empty());
}

TEST_F(OwnedWindowsTest, ShowLastKeyIsAssignedAndConflictsLikeTheOthers) {
    // The constructor's stored Ctrl+F9 became the fourth hotkey row.
    EXPECT_EQ(HotKeys[3].VirtualKey, kF9);
    EXPECT_EQ(HotKeys[3].KeyModifiers, static_cast<std::int32_t>(kCtrl));
    EXPECT_EQ(form->hkShowLast.HotKey(), TextToShortCut(u"Ctrl+F9"));
    form->FormShow();
    EXPECT_FALSE(form->BtnSetShowLastKey.Enabled());

    // F4 is already the hide key. The change enables the set button, the click fails with a
    // warning, and Ctrl+F9 stays registered and stored.
    form->hkShowLast.SetHotKey(kF4);  // row 0 holds it
    form->hkShowLast.Change();
    EXPECT_TRUE(form->BtnSetShowLastKey.Enabled());
    EXPECT_FALSE(form->BtnSetHideKey.Enabled());
    form->BtnSetShowLastKey.Click();
    EXPECT_EQ(app.warnings, std::vector<Text>{MsgHotKeyFailed});
    EXPECT_EQ(HotKeys[3].VirtualKey, kF9) << "its old combination keeps working";
    EXPECT_EQ(Stored(u"keyShowLast"), u"Ctrl+F9");

    // A free combination is set, stored as "Alt+F11" and registered.
    form->hkShowLast.SetHotKey(TextToShortCut(u"Alt+F11"));
    form->BtnSetShowLastKey.Click();
    EXPECT_EQ(form->StatusBar1.PanelText(), MsgHotKeySet);
    EXPECT_EQ(Stored(u"keyShowLast"), u"Alt+F11");
    EXPECT_TRUE(fp.hotkeys.IsRegistered(1, 122));
}

}  // namespace
}  // namespace oxm::test
