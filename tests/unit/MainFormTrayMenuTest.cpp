// The tray menu: its window sections, their items and commands, and the toggles.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "MainFormFixture.h"

namespace oxm::test {
namespace {

// Writes an unsigned 32-bit value as base-10 digits in a Text, which is how a window item's Hint
// carries its handle. For example, 0x80001230 gives "2147488304", not a negative number. Widening
// each ASCII digit char into Text keeps its value.
Text Decimal(std::uint32_t v) {
    std::string s = std::to_string(v);
    return Text(s.begin(), s.end());
}

// Adds helpers for opening the tray menu and reading one window section at a time, through the
// fixture's Section.
class TrayMenuTest : public MainFormTest {
  protected:
    // Popping the menu up is what rebuilds both window sections, so each test opens it before
    // reading items.
    void Open() { form->pmnuTray.Popup(0, 0); }
    std::vector<ui::TMenuItem*> VisibleSection() { return Section(form->PmnuVisibledWindows); }
    std::vector<ui::TMenuItem*> HiddenSection() { return Section(form->PmnuInvisibledWindows); }
};

// Hides A, then B, then C. The hidden section is expected newest first (C, B, A), and the visible
// one in the reverse of the VisibleWindows catalogue.
TEST_F(TrayMenuTest, SectionsListTheirCataloguesInReverseBetweenTheFixedItems) {
    WinHandle a = desk.AddApp(u"A"), b = desk.AddApp(u"B"), c = desk.AddApp(u"C");
    desk.AddApp(u"Visible 1");
    desk.AddApp(u"Visible 2");
    HideWindow(a, true);
    HideWindow(b, true);
    HideWindow(c, true);
    Open();

    std::vector<Text> visibleCatalogue;
    // Walks the catalogue from its last index down to 0, so that element 0 is the window the menu
    // lists first.
    for (int i = VisibleWindows.Count() - 1; i >= 0; --i)
        visibleCatalogue.push_back(VisibleWindows.Items(i).Caption);
    // Two visible windows are needed before expected below can index visibleCatalogue[0] and [1].
    ASSERT_EQ(visibleCatalogue.size(), 2u);
    EXPECT_EQ(Captions(VisibleSection()), visibleCatalogue);
    EXPECT_EQ(Captions(HiddenSection()), (std::vector<Text>{u"C", u"B", u"A"}));

    std::vector<Text> all;
    // Collects the caption of every top-level item, fixed items and window items alike, in menu
    // order.
    for (int i = 0; i < form->pmnuTray.Items.Count(); ++i) all.push_back(Tray(i).Caption);
    // Fifteen items: three toggles, a separator, each section's header followed by its windows (2
    // and 3), the "-" separator, and three commands. This is 10 fixed items plus 5 windows, the
    // same count the next test writes as 10 + 4.
    const std::vector<Text> expected = {u"Show/Hide All Windows",
                                        u"Show/Hide Desktop Icons",
                                        u"Show/Hide Task Bar",
                                        u"-",
                                        u"-- Visibled Windows List  (click to hide) --",
                                        visibleCatalogue[0],
                                        visibleCatalogue[1],
                                        u"-- Invisibled Windows List  (click to show) --",
                                        u"C",
                                        u"B",
                                        u"A",
                                        u"-",
                                        u"Find Window...",
                                        u"Show Main Window",
                                        u"Exit Program"};
    EXPECT_EQ(all, expected);
    // Every hidden-window item carries Tag -1 and stays clickable, unlike its header.
    for (ui::TMenuItem* item : HiddenSection()) {
        EXPECT_EQ(item->Tag, -1);
        EXPECT_TRUE(item->Enabled);
    }
    // The first hidden item's Hint is the decimal handle of C, the window hidden last.
    EXPECT_EQ(HiddenSection()[0]->Hint, Decimal(c));
    // Both section headers are disabled, so a click on a header cannot act on a window.
    EXPECT_FALSE(form->PmnuVisibledWindows->Enabled);
    EXPECT_FALSE(form->PmnuInvisibledWindows->Enabled);
}

// Two openings in a row must not duplicate the items or the images.
TEST_F(TrayMenuTest, ReopeningRebuildsOneSetOfItemsAndOneImagePerIcon) {
    desk.AddApp(u"Icon 1", 0x51);
    desk.AddApp(u"No icon", 0);
    desk.AddApp(u"Icon 2", 0x53);
    WinHandle h = desk.AddApp(u"Hidden icon", 0x54);
    HideWindow(h, true);
    Open();
    Open();

    // Ten fixed items plus four windows. If the second opening appended instead of rebuilding, the
    // count would be 18.
    EXPECT_EQ(form->pmnuTray.Items.Count(), 10 + 4);
    EXPECT_EQ(VisibleSection().size(), 3u);
    ASSERT_EQ(HiddenSection().size(), 1u);
    // Three images: one for each of 0x51, 0x53 and 0x54. The window whose icon is 0 adds none.
    EXPECT_EQ(form->imglistWindowsIcon.Count(), 3);
    const std::map<Text, IconHandle> icons = {
        {u"Icon 1", 0x51}, {u"No icon", 0}, {u"Icon 2", 0x53}, {u"Hidden icon", 0x54}};
    for (auto* item : VisibleSection()) {
        SCOPED_TRACE(Narrow(item->Caption));
        // A window whose icon is 0 gets ImageIndex -1. Every other window's index leads back to
        // its own icon in the image list.
        if (icons.at(item->Caption) == 0)
            EXPECT_EQ(item->ImageIndex, -1);
        else
            EXPECT_EQ(form->imglistWindowsIcon.Icon(item->ImageIndex), icons.at(item->Caption));
    }
    // The visible windows take images 0 and 1, so the one hidden window with an icon takes index
    // 2.
    EXPECT_EQ(HiddenSection()[0]->ImageIndex, 2) << "hidden images follow the visible ones";
    EXPECT_EQ(form->imglistWindowsIcon.Icon(2), 0x54u);
}

// Icons are asked for when the menu draws an item, once per item; a menu that is only built
// asks no window for its icon.
TEST_F(TrayMenuTest, ItemIconsAreLookedUpWhenFirstDrawn) {
    // Only this program path has a file icon in the fake desktop, so the untitled-icon window can
    // show only that icon.
    const Text program = u"C:\\Apps\\noicon.exe";
    desk.filesWithIcons = {program};
    WinHandle own = desk.AddApp(u"Own icon", 0x51);
    WinHandle file = desk.Add({.title = u"Program icon", .program = program});
    // With drawing turned off, Open only builds the items. The zero counts that follow show that
    // building alone sends no icon message and loads no image.
    menu.draws = false;
    // Resets the counter so that only messages sent by Open and the later look-ups are counted.
    desk.iconMessagesSent = 0;
    Open();
    EXPECT_EQ(desk.iconMessagesSent, 0);
    EXPECT_EQ(form->imglistWindowsIcon.Count(), 0);
    auto items = VisibleSection();
    ASSERT_EQ(items.size(), 2u);
    // Each item is already marked as having an image before any icon has been looked up.
    for (auto* item : items) EXPECT_TRUE(ui::TPopupMenu::HasImage(*item));

    // The test does not fix the order of the two items, so the swap puts the program-icon window
    // first.
    if (items[0]->Hint != Decimal(file)) std::swap(items[0], items[1]);
    ui::TMenuItem& fileItem = *items[0];
    ASSERT_EQ(fileItem.Hint, Decimal(file));
    // ImageOf acts as the item's first draw. It finds no icon of the window's own and falls back
    // to the program file's icon.
    const int index = form->pmnuTray.ImageOf(fileItem);
    ASSERT_GE(index, 0);
    EXPECT_EQ(form->imglistWindowsIcon.Icon(index), ProgramIcon(program));
    // Records the message count so that the second draw can be shown to send none.
    const int asked = desk.iconMessagesSent;
    EXPECT_EQ(form->pmnuTray.ImageOf(fileItem), index) << "drawn again: not asked again";
    EXPECT_EQ(desk.iconMessagesSent, asked);
    // Only the drawn item has an image so far. The second item gets its 0x51 only when ImageOf
    // draws it next.
    EXPECT_EQ(form->imglistWindowsIcon.Count(), 1);
    EXPECT_EQ(form->imglistWindowsIcon.Icon(form->pmnuTray.ImageOf(*items[1])), 0x51u);
    EXPECT_EQ(items[1]->Hint, Decimal(own));
}

// Images are kept from one opening to the next, and program icons are loaded once for the
// life of the program: nothing piles up however often the menu opens.
TEST_F(TrayMenuTest, ManyOpeningsKeepOneImagePerItemAndOneIconPerProgram) {
    // Five windows share one program that has a file icon, to show that the file icon is loaded
    // once, not once per window.
    const Text program = u"C:\\Apps\\tool.exe";
    desk.filesWithIcons = {program};
    for (int i = 0; i < 5; ++i)
        desk.Add({.title = u"Tool " + Text(1, u'0' + i), .program = program});
    desk.AddApp(u"Own icon", 0x51);
    HideWindow(desk.AddApp(u"Hidden", 0x52), true);
    // A thousand openings. Images and file icons must stay at their first-opening counts.
    for (int i = 0; i < 1000; ++i) Open();
    // Seven images, one for each listed window: five tools, the window with its own icon, and the
    // hidden one.
    EXPECT_EQ(form->imglistWindowsIcon.Count(), 7);
    // Loaded once and kept: one load and one live icon for the shared program.
    EXPECT_EQ(desk.fileIconLoads, 1);
    EXPECT_EQ(desk.liveFileIcons.size(), 1u);
    // The items are still 10 fixed plus the 7 windows after every opening.
    EXPECT_EQ(form->pmnuTray.Items.Count(), 10 + 7);
}

// A window drawn at the last opening is drawn with its image at once; its program is asked
// only once the menu is on screen, and a changed or lost icon is put right then.
TEST_F(TrayMenuTest, ReopenedMenuDrawsKnownImagesFirstAndChecksThemOnScreen) {
    // The first opening, which draws, gives each of the four windows an image. The changes below
    // then happen between openings.
    WinHandle same = desk.AddApp(u"Same", 0x51);
    WinHandle changed = desk.AddApp(u"Changed", 0x52);
    WinHandle lost = desk.AddApp(u"Lost", 0x53);
    WinHandle hidden = desk.AddApp(u"Hidden", 0x54);
    HideWindow(hidden, true);
    Open();
    ASSERT_EQ(form->imglistWindowsIcon.Count(), 4);
    // Changed gets a new small icon. Lost loses every source the look-up can use: its own small
    // icon, its class icons and its program path.
    desk.Get(changed).iconSmall2 = 0x62;
    desk.Get(lost).iconSmall2 = 0;
    desk.Get(lost).classIconSmall = desk.Get(lost).classIcon = 0;
    desk.Get(lost).programPath.clear();

    // Finds a window's item by its decimal Hint in either section. Throwing makes a missing item
    // fail the test instead of being dereferenced.
    auto item = [&](WinHandle w) -> ui::TMenuItem& {
        for (auto* section : {form->PmnuVisibledWindows, form->PmnuInvisibledWindows})
            for (auto* i : Section(section))
                if (i->Hint == Decimal(w)) return *i;
        throw std::runtime_error("no item");
    };
    // The -1 start shows whether the open-time callback ran at all.
    int askedWhileDrawing = -1;
    std::map<WinHandle, IconHandle> drawn;
    menu.draws = false;
    // Runs while the menu is open. It draws all four items from memory, then drains the queue of
    // images waiting to be checked.
    menu.whileOpen = [&] {
        desk.iconMessagesSent = 0;
        for (WinHandle w : {same, changed, lost, hidden})
            drawn[w] = form->imglistWindowsIcon.Icon(form->pmnuTray.ImageOf(item(w)));
        // Drawing from remembered images sends no icon message, so this count should stay 0.
        askedWhileDrawing = desk.iconMessagesSent;
        int changes = 0, checks = 0;
        // Each item drawn from memory is queued once, giving 4 checks. RefreshImage reports true
        // for Changed (0x52 to 0x62) and for Lost (0x53 to none), giving 2 changes.
        for (; form->pmnuTray.ImagesToCheck(); ++checks)
            changes += form->pmnuTray.RefreshImage() ? 1 : 0;
        EXPECT_EQ(checks, 4);
        EXPECT_EQ(changes, 2);
        EXPECT_GT(desk.iconMessagesSent, 0) << "checked on screen";
        EXPECT_FALSE(form->pmnuTray.RefreshImage()) << "checked once";
    };
    Open();
    EXPECT_EQ(askedWhileDrawing, 0);
    // What was drawn is the last opening's images, even for the two windows whose icons have since
    // changed.
    EXPECT_EQ(drawn, (std::map<WinHandle, IconHandle>{
                         {same, 0x51}, {changed, 0x52}, {lost, 0x53}, {hidden, 0x54}}));
    EXPECT_EQ(form->imglistWindowsIcon.Icon(item(same).ImageIndex), 0x51u);
    EXPECT_EQ(form->imglistWindowsIcon.Icon(item(changed).ImageIndex), 0x62u);
    EXPECT_EQ(item(lost).ImageIndex, -1);
    EXPECT_EQ(form->imglistWindowsIcon.Icon(item(hidden).ImageIndex), 0x54u);
    // Four images remain, so putting in 0x62 for Changed added no slot.
    EXPECT_EQ(form->imglistWindowsIcon.Count(), 4) << "a changed image takes the old one's place";

    // The lost icon is not drawn from memory again: its window is asked when drawn.
    menu.whileOpen = nullptr;
    // Drawing is on again. Lost had no image after its check, so this opening asks its window and
    // shows the new 0x73.
    menu.draws = true;
    desk.Get(lost).iconSmall2 = 0x73;
    Open();
    EXPECT_EQ(form->imglistWindowsIcon.Icon(item(lost).ImageIndex), 0x73u);
    EXPECT_EQ(form->imglistWindowsIcon.Icon(item(changed).ImageIndex), 0x62u);
}

// A window whose look-up found no icon is not asked again while the next openings draw its
// item (the first paint waits for no message to its program), also when a menu closed before
// its check; it is checked once the menu is on screen, and an icon it has since is shown then.
TEST_F(TrayMenuTest, WindowFoundWithoutIconIsCheckedOnScreenNotWhileDrawn) {
    // A window with icon 0. Its first look-up finds nothing and leaves ImageIndex at -1.
    const WinHandle w = desk.AddApp(u"No icon", 0);
    Open();
    ASSERT_EQ(VisibleSection().size(), 1u);
    EXPECT_EQ(VisibleSection()[0]->ImageIndex, -1);

    menu.draws = false;
    // check: whether the open-time callback drains the queue. iconBefore: the window's icon set
    // before opening. redrawn: whether RefreshImage should report a change. shown: the icon its
    // item has afterwards, 0 for no image.
    struct Opening {
        bool check;
        IconHandle iconBefore;
        bool redrawn;
        IconHandle shown;
    };
    // The first opening closes before checking, so the window is still unchecked the next time.
    // The second check finds nothing. The third finds 0x61.
    const Opening openings[] = {
        {false, 0, false, 0},     // closed before its check
        {true, 0, false, 0},      // checked, still none: nothing to draw again
        {true, 0x61, true, 0x61}  // checked, an icon now
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.iconBefore);
        desk.Get(w).iconSmall2 = o.iconBefore;
        int askedWhileDrawing = -1, checked = 0, redrawn = 0;
        menu.whileOpen = [&] {
            desk.iconMessagesSent = 0;
            ui::TMenuItem& item = *VisibleSection()[0];
            // The draw gives -1 without asking the window, even in the third opening where 0x61
            // already exists. The icon only appears through the check.
            EXPECT_EQ(form->pmnuTray.ImageOf(item), -1);
            askedWhileDrawing = desk.iconMessagesSent;
            // There is one window, so a drained queue counts exactly one check.
            for (; o.check && form->pmnuTray.ImagesToCheck(); ++checked)
                redrawn += form->pmnuTray.RefreshImage() ? 1 : 0;
        };
        Open();
        EXPECT_EQ(askedWhileDrawing, 0);
        EXPECT_EQ(checked, o.check ? 1 : 0);
        EXPECT_EQ(redrawn, o.redrawn ? 1 : 0);
        const int index = VisibleSection()[0]->ImageIndex;
        // Reads the icon behind the item's image, or 0 when there is no image, and compares it
        // with the expected one.
        EXPECT_EQ(index >= 0 ? form->imglistWindowsIcon.Icon(index) : 0, o.shown);
    }
}

// A window of a program with higher rights: a balloon on the tray icon when it is shown,
// else a message box; once per window.
TEST_F(TrayMenuTest, RefusedHideIsToldOnTheTrayIconOrInABox) {
    // A fake tray peer that records each balloon's title and text and reports the balloon as
    // shown.
    struct TrayPeer : ui::TrayIconPeer {
        std::vector<std::pair<Text, Text>> balloons;
        void SetShown(bool) override {}
        void BringApplicationForward() override {}
        bool ShowBalloon(const Text& title, const Text& text) override {
            balloons.emplace_back(title, text);
            return true;
        }
    } tray;
    // tray is a local object, so the icon's peer is set back to nullptr at the end, before tray is
    // destroyed.
    form->TrayIcon1.Peer = &tray;
    form->TrayIcon1.SetVisible(true);
    // Hiding this window is refused; the balloon text below calls it a program with higher rights.
    WinHandle regedit = desk.Add({.title = u"Registry Editor", .integrity = 0x3000});
    Open();
    ASSERT_EQ(VisibleSection().size(), 1u);
    // Two clicks on the same item give one balloon, since each window is told only once.
    VisibleSection()[0]->Click();
    VisibleSection()[0]->Click();
    // The refused window stays visible and gets no record.
    EXPECT_TRUE(desk.Get(regedit).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    const Text expected =
        u"Registry Editor runs with higher rights than Oxmere. Start Oxmere as administrator to "
        u"hide it.";
    ASSERT_EQ(tray.balloons.size(), 1u);
    EXPECT_EQ(tray.balloons[0], std::make_pair(Text(u"Oxmere"), expected));
    // While the tray icon is shown, the balloon is used and no message box appears.
    EXPECT_TRUE(app.boxes.empty());

    // With the icon hidden, the next refusal falls back to a message box.
    form->TrayIcon1.SetVisible(false);
    WinHandle taskmgr = desk.Add({.title = u"Task Manager", .integrity = 0x3000});
    desk.foreground = taskmgr;
    // Hide-all meets both refused windows. Only Task Manager gets a box, since Registry Editor was
    // told already.
    form->HideAllWindows1->Click();
    EXPECT_EQ(tray.balloons.size(), 1u);
    ASSERT_EQ(app.boxes.size(), 1u) << "Registry Editor was told already";
    EXPECT_EQ(app.boxes[0].text,
              u"Task Manager runs with higher rights than Oxmere. Start Oxmere as administrator to "
              u"hide it.");
    // Caption and flags are compared literally with what the form passes to the box.
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_EQ(app.boxes[0].flags, ui::kMB_OK | ui::kMB_ICONWARNING | ui::kMB_TOPMOST);
    form->TrayIcon1.Peer = nullptr;
}

// Two records for one window: a hide to its own tray icon, then, after its program shows it again,
// a second hide.
TEST_F(TrayMenuTest, WindowHeldTwiceIsListedTwiceAndOneClickForgetsBothAndItsIcon) {
    WinHandle w = desk.AddApp(u"Twice", 0x61);
    HideWindowToTray(w, formPeer.handle);
    desk.Get(w).visible = true;  // its own program showed it again
    HideWindow(w, true);
    Open();

    // Both records are listed, and both items carry the same decimal handle.
    auto hidden = HiddenSection();
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_EQ(hidden[0]->Hint, Decimal(w));
    EXPECT_EQ(hidden[1]->Hint, Decimal(w));
    // Clicking either item shows the window, drops both records and removes the window's tray
    // icon.
    hidden[1]->Click();
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    EXPECT_FALSE(fp.notifyIcons.Has(formPeer.handle, w));

    Open();
    EXPECT_TRUE(HiddenSection().empty());
    // With nothing hidden, the separator N1 comes directly after the hidden-section header.
    EXPECT_EQ(IndexOf(form->N1), IndexOf(form->PmnuInvisibledWindows) + 1);
}

// 0x80001230 is listed as "2147488304". Parsing that Hint back must give the same handle for both
// the hide and the show.
TEST_F(TrayMenuTest, HandleWithItsHighBitSetRoundTripsThroughTheHint) {
    const WinHandle w = 0x80001230;
    desk.Add({.handle = w, .title = u"High"});
    Open();
    ASSERT_EQ(VisibleSection().size(), 1u);
    EXPECT_EQ(VisibleSection()[0]->Hint, u"2147488304");
    VisibleSection()[0]->Click();
    EXPECT_FALSE(desk.Get(w).visible);
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Handle, w);

    Open();
    ASSERT_EQ(HiddenSection().size(), 1u);
    HiddenSection()[0]->Click();
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// Titles that would read as a separator or an accelerator are kept as literal text.
TEST_F(TrayMenuTest, TitlesThatLookLikeMarkupStayLiteralItems) {
    desk.AddApp(u"-");
    desk.AddApp(u"Save & Quit");
    Open();
    auto items = VisibleSection();
    ASSERT_EQ(items.size(), 2u);
    // The items are sorted by caption because the menu order is not under test. "-" sorts before
    // "Save & Quit".
    std::sort(items.begin(), items.end(), [](auto* x, auto* y) { return x->Caption < y->Caption; });
    EXPECT_EQ(items[0]->Caption, u"-");
    EXPECT_FALSE(items[0]->IsSeparator());
    EXPECT_EQ(items[1]->Caption, u"Save & Quit");
    for (auto* i : items) EXPECT_TRUE(i->Literal);
    // The real separator N1 stays a separator next to the literal "-" item.
    EXPECT_TRUE(form->N1->IsSeparator());
}

// A TAB would push the rest of the title to the shortcut column; line breaks would split it.
TEST_F(TrayMenuTest, ControlCharactersInTitlesShowAsBlanksInBothSections) {
    // Each TAB, CR and LF becomes one blank. So "\r\n" gives the two spaces in "Mail Inbox  (3)",
    // and "\tTabbed\n" gives " Tabbed ".
    desk.AddApp(u"Mail\tInbox\r\n(3)");
    WinHandle hidden = desk.AddApp(u"\tTabbed\n");
    HideWindow(hidden, true);
    Open();
    const auto visible = VisibleSection();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0]->Caption, u"Mail Inbox  (3)");
    const auto hiddenItems = HiddenSection();
    ASSERT_EQ(hiddenItems.size(), 1u);
    EXPECT_EQ(hiddenItems[0]->Caption, u" Tabbed ");
}

// An empty hidden section leaves its header followed at once by the separator N1.
TEST_F(TrayMenuTest, WithNoHiddenWindowsTheHiddenHeaderIsFollowedBySeparator) {
    desk.AddApp(u"Visible");
    Open();
    EXPECT_EQ(VisibleSection().size(), 1u);
    EXPECT_EQ(IndexOf(form->N1), IndexOf(form->PmnuInvisibledWindows) + 1);
}

// Tag 1 means the next click hides and Tag 0 means it shows. The desktop icons are the "Progman"
// window and the task bar is the "Shell_TrayWnd" window.
TEST_F(TrayMenuTest, TogglesHideThenShowAndFlipTheirTag) {
    WinHandle app1 = desk.AddApp(u"App 1"), app2 = desk.AddApp(u"App 2");
    WinHandle progman = desk.Add({.title = u"Program Manager", .className = u"Progman"});
    WinHandle taskbar = desk.Add({.title = u"", .className = u"Shell_TrayWnd"});
    struct Case {
        ui::TMenuItem* item;
        std::vector<WinHandle> targets;
    } cases[] = {{form->HideAllWindows1, {app1, app2}},
                 {form->HideDesktopIcons1, {progman}},
                 {form->HideTaskBar1, {taskbar}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.item->Caption));
        ASSERT_EQ(c.item->Tag, 1);
        c.item->Click();
        EXPECT_EQ(c.item->Tag, 0);
        for (WinHandle w : c.targets) EXPECT_FALSE(desk.Get(w).visible);
        c.item->Click();
        EXPECT_EQ(c.item->Tag, 1);
        for (WinHandle w : c.targets) EXPECT_TRUE(desk.Get(w).visible);
        // Toggles hide and show without adding any record to HiddenWindows.
        EXPECT_EQ(HiddenWindows.Count(), 0);
    }
}

// No Progman window exists here. The Tag still flips both ways, and no window placement is
// written.
TEST_F(TrayMenuTest, MissingShellWindowStillFlipsTheToggle) {
    auto* item = form->HideDesktopIcons1;
    item->Click();
    EXPECT_EQ(item->Tag, 0);
    item->Click();
    EXPECT_EQ(item->Tag, 1);
    EXPECT_TRUE(desk.placementsWritten.empty());
}

// Tags 2, -1 and 7 are neither hide nor show: each click leaves the tag, the windows and the
// records as they were.
TEST_F(TrayMenuTest, ToggleWithAnyOtherTagDoesNothing) {
    WinHandle w = desk.AddApp(u"App");
    WinHandle progman = desk.Add({.title = u"Program Manager", .className = u"Progman"});
    WinHandle taskbar = desk.Add({.title = u"", .className = u"Shell_TrayWnd"});
    for (auto* item : {form->HideAllWindows1, form->HideDesktopIcons1, form->HideTaskBar1}) {
        for (int tag : {2, -1, 7}) {
            item->Tag = tag;
            item->Click();
            EXPECT_EQ(item->Tag, tag) << Narrow(item->Caption);
        }
    }
    for (WinHandle h : {w, progman, taskbar}) EXPECT_TRUE(desk.Get(h).visible);
    EXPECT_TRUE(desk.placementsWritten.empty());
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// The menu item and the icon's double-click go through the same check on whether the form is
// visible.
TEST_F(TrayMenuTest, ShowMainWindowAndDoubleClickShowTheFormOnlyWhenHidden) {
    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"Show Main Window", [&] { form->Donothing1->Click(); }},
        {"double click", [&] { form->TrayIcon1.DoubleClick(); }},
    };
    for (auto& [what, trigger] : triggers) {
        SCOPED_TRACE(what);
        formPeer.visible = false;
        formPeer.shows = 0;
        trigger();
        EXPECT_EQ(formPeer.shows, 1);
        EXPECT_TRUE(formPeer.visible);
        trigger();
        // A second trigger on the form that is now visible does not call show again.
        EXPECT_EQ(formPeer.shows, 1) << "a visible form is neither raised nor focused";
    }
}

// The click coordinates, a negative x included, go to the popup unchanged. The menu shown there is
// the rebuilt one.
TEST_F(TrayMenuTest, RightClickOnTheIconOpensTheRebuiltMenuAtTheCursor) {
    desk.AddApp(u"Listed");
    form->TrayIcon1.RightButtonUp(-300, 700);
    ASSERT_EQ(menu.points.size(), 1u);
    EXPECT_EQ(menu.points[0], (Point{-300, 700}));
    const auto& shown = menu.shown[0];
    // The first window item sits right after the visible-section header.
    const auto header = static_cast<std::size_t>(IndexOf(form->PmnuVisibledWindows));
    ASSERT_GT(shown.size(), header + 1);
    EXPECT_EQ(shown[header + 1], u"Listed");
}

}  // namespace
}  // namespace oxm::test
