// The window finder: what it lists and in which order, the typed filter, and its keys.
#include "MainFormFixture.h"

namespace oxm::test {
namespace {

// Records what the finder asks of its view, so tests can check that it opened, closed or redrew,
// and how often.
class FakeFinderPeer : public FinderPeer {
  public:
    int shows = 0, closes = 0, changes = 0;
    bool shown = false;
    // The list's view: -1 shows every row, else this many rows from `top`.
    int top = 0, onScreen = -1;
    void ShowFinder() override {
        ++shows;
        shown = true;
    }
    void CloseFinder() override {
        ++closes;
        shown = false;
    }
    void RowsChanged() override { ++changes; }
    // A negative `onScreen` leaves `first` and `count` as the finder passed them. Otherwise, for
    // example, top 3 and onScreen 3 report rows 3 to 5 as the ones in view.
    void RowsOnScreen(int& first, int& count) override {
        if (onScreen < 0) return;
        first = top;
        count = onScreen;
    }
};

class FinderTest : public MainFormTest {
  protected:
    // Wires the fake view in before any test calls Open.
    FinderTest() { finder.Peer = &peer; }

    // Windows given the same pid belong to one process, which is what the per-process program
    // lookups count on.
    WinHandle AddWindow(const Text& title, const Text& program, std::uint32_t pid) {
        fake::FakeWindow w;
        w.title = title;
        w.program = program;
        w.processId = pid;
        return desk.Add(w);
    }
    // The window in front at this moment is the one Escape later gives the focus back to.
    void Open() { finder.Open(desk.foreground, formPeer.handle); }
    std::vector<Text> Titles() const {
        std::vector<Text> out;
        for (int i = 0; i < finder.Count(); ++i) out.push_back(finder.Row(i).Title);
        return out;
    }
    // Returns KeyDown's answer, which is true when an open finder took the key and false once the
    // finder is closed.
    bool Key(FinderKey k, bool ctrl = false, bool shift = false) {
        return finder.KeyDown(k, ctrl, shift, 3);
    }
    // Only valid while something is selected, since an empty list selects -1.
    const FinderRow& Selected() const { return finder.Row(finder.Selected()); }

    TFinderForm& finder = form->Finder;
    FakeFinderPeer peer;
};

// Hidden windows come first, newest hide first: A was hidden last, then B. Back is in the hidden
// list but visible, so it is listed among the visible ones, in the tray menu's order.
TEST_F(FinderTest, ListsHiddenWindowsNewestFirstThenVisibleOnesInTheMenusOrder) {
    const WinHandle a = AddWindow(u"A", u"C:\\a\\alpha.exe", 1);
    const WinHandle b = AddWindow(u"B", u"C:\\b\\beta.exe", 2);
    AddWindow(u"V1", u"C:\\v\\gamma.exe", 3);
    AddWindow(u"V2", u"C:\\v\\gamma.exe", 3);
    const WinHandle back = AddWindow(u"Back", u"C:\\a\\alpha.exe", 1);
    HideWindow(a, true);
    HideWindow(b, true);
    HideWindow(back, true);
    desk.ShowWindowAsync(back, SW_SHOWNORMAL_);  // its program showed it again: it is visible
    desk.ShowWindowAsync(a, SW_SHOWNORMAL_);     // shown by its program and hidden again:
    HideWindow(a, true);                         // held twice, listed once
    // Four entries: a twice, b, and back, which stays listed though its program showed it.
    ASSERT_EQ(HiddenWindows.Count(), 4);

    Open();
    ASSERT_EQ(peer.shows, 1);
    EXPECT_EQ(Titles(), (std::vector<Text>{u"A", u"B", u"V1", u"V2", u"Back"}));
    EXPECT_TRUE(finder.Row(0).Hidden);
    EXPECT_TRUE(finder.Row(1).Hidden);
    EXPECT_FALSE(finder.Row(2).Hidden);
    EXPECT_EQ(finder.ProgramOf(0), u"alpha.exe");
    EXPECT_EQ(finder.ProgramOf(1), u"beta.exe");
    EXPECT_EQ(finder.ProgramOf(3), u"gamma.exe");
    EXPECT_EQ(finder.Selected(), 0);
    // The visible ones as the menu lists them.
    form->pmnuTray.Popup(0, 0);
    EXPECT_EQ(Captions(Section(form->PmnuVisibledWindows)),
              (std::vector<Text>{u"V1", u"V2", u"Back"}));
}

// The typed text is split on blanks. Each word must occur in the title or in the program's file
// name, ignoring case. Titles are shown on one line.
TEST_F(FinderTest, EveryTypedWordMustOccurInTitleOrProgramIgnoringCase) {
    AddWindow(u"Untitled - Notepad", u"C:\\windows\\notepad.exe", 1);
    AddWindow(u"Minesweeper", u"C:\\windows\\winemine.exe", 2);
    AddWindow(u"R\u00C9SUM\u00C9.txt - Editor", u"C:\\Tools\\edit.exe", 3);
    AddWindow(u"Inbox\t(3)\r\nMail", u"C:\\Mail\\MAIL.EXE", 4);
    Open();
    const struct {
        const char16_t* typed;
        std::vector<Text> titles;
    } cases[] = {
        {u"",
         {u"Untitled - Notepad", u"Minesweeper", u"R\u00C9SUM\u00C9.txt - Editor",
          u"Inbox (3)  Mail"}},
        {u"notep", {u"Untitled - Notepad"}},
        {u"NOTEPAD", {u"Untitled - Notepad"}},
        {u"pad untitled", {u"Untitled - Notepad"}},                // words in any order
        {u"  pad   exe ", {u"Untitled - Notepad"}},                // blanks around and between
        {u"mine", {u"Minesweeper"}},                               // title and program both hold it
        {u"winemine", {u"Minesweeper"}},                           // the program's name alone
        {u"\u00E9sum\u00E9", {u"R\u00C9SUM\u00C9.txt - Editor"}},  // beyond A to Z
        {u"mail.exe (3)", {u"Inbox (3)  Mail"}},
        {u"notepad mine", {}},  // each word must occur
        {u"windows", {}},       // folders are not part of the program's name
        {u"xyz", {}},
    };
    // Each query filters the full list from Open again, not the previous result. "mail.exe (3)"
    // finds Inbox right after "winemine" found only Minesweeper.
    for (const auto& c : cases) {
        finder.SetQuery(c.typed);
        EXPECT_EQ(Titles(), c.titles) << Narrow(c.typed);
        // The first row is selected, or -1 when no row matches.
        EXPECT_EQ(finder.Selected(), c.titles.empty() ? -1 : 0) << Narrow(c.typed);
    }
}

TEST_F(FinderTest, OneLineTurnsBreaksAndTabsIntoBlanks) {
    // Tab, CR, LF, U+2028 and U+0085 each become one blank, so "\r\n" gives two. Other non-ASCII
    // text is left alone.
    EXPECT_EQ(TFinderForm::OneLine(u"a\tb\r\nc\u2028d\u0085e"), u"a b  c d e");
    EXPECT_EQ(TFinderForm::OneLine(u"\u00E9 \u4E2D"), u"\u00E9 \u4E2D");
}

TEST_F(FinderTest, ArrowsAndPagesMoveTheSelectionWithinTheRows) {
    for (int i = 0; i < 7; ++i) AddWindow(u"W" + Text(1, static_cast<char16_t>(u'0' + i)), u"w", 1);
    Open();
    ASSERT_EQ(finder.Count(), 7);
    const struct {
        FinderKey key;
        int selected;
    } steps[] = {{FinderKey::Up, 0},       {FinderKey::Down, 1},   {FinderKey::PageDown, 4},
                 {FinderKey::PageDown, 6}, {FinderKey::Down, 6},   {FinderKey::Home, 0},
                 {FinderKey::End, 6},      {FinderKey::PageUp, 3}, {FinderKey::PageUp, 0}};
    for (const auto& s : steps) {
        EXPECT_TRUE(Key(s.key));
        EXPECT_EQ(finder.Selected(), s.selected) << static_cast<int>(s.key);
    }
    finder.SetQuery(u"w");
    // Typing rebuilds the rows and puts the selection back on row 0 without closing the finder.
    EXPECT_EQ(finder.Selected(), 0) << "a keystroke selects the first row again";
    EXPECT_TRUE(peer.shown);
}

TEST_F(FinderTest, EnterShowsAHiddenWindowAsTheMenuDoesAndBringsItToTheFront) {
    const WinHandle other = AddWindow(u"Other", u"o.exe", 1);
    const WinHandle pad = AddWindow(u"Notepad", u"notepad.exe", 2);
    // Hidden with an icon owned by the form's handle, so the test can watch that icon go.
    HideWindowToTray(pad, formPeer.handle);
    ASSERT_EQ(fp.notifyIcons.icons.size(), 1u);
    // Another window is in front, so Enter's move of pad to the front can be seen.
    desk.SetForegroundWindow(other);
    Open();
    finder.SetQuery(u"notep");
    ASSERT_EQ(finder.Count(), 1);

    EXPECT_TRUE(Key(FinderKey::Enter));
    EXPECT_FALSE(finder.IsOpen());
    EXPECT_EQ(peer.closes, 1);
    // Enter closes the finder, shows the window, brings it to the front and takes it off the
    // hidden list.
    EXPECT_TRUE(desk.Get(pad).visible);
    EXPECT_EQ(desk.foreground, pad);
    EXPECT_EQ(HiddenWindows.Count(), 0);
    EXPECT_TRUE(fp.notifyIcons.icons.empty()) << "its own tray icon goes";
    EXPECT_EQ(finder.Count(), 0) << "a closed finder keeps no rows";
}

TEST_F(FinderTest, EnterBringsAVisibleWindowToTheFrontRestoredWhenMinimised) {
    const WinHandle back = AddWindow(u"Back", u"b.exe", 1);
    const WinHandle min = AddWindow(u"Minimised", u"m.exe", 2);
    desk.Get(min).placement.showCmd = SW_SHOWMINIMIZED_;
    AddWindow(u"Front", u"f.exe", 3);
    // The last window added is in front, so Back must be raised above it.
    desk.SetForegroundWindow(desk.ZOrder().front());

    Open();
    finder.SetQuery(u"back");
    Key(FinderKey::Enter);
    EXPECT_EQ(desk.foreground, back);
    EXPECT_EQ(desk.ZOrder().front(), back);

    Open();
    finder.SetQuery(u"minim");
    Key(FinderKey::Enter);
    EXPECT_EQ(desk.foreground, min);
    // A minimised window comes back in its normal state, not only to the front.
    EXPECT_EQ(desk.Get(min).placement.showCmd, SW_SHOWNORMAL_);
    EXPECT_EQ(peer.closes, 2);
}

// Ctrl+Enter hides without a tray icon and Shift+Enter hides to the tray. Both leave the finder
// open and rebuild the rows for the same words, so the row now reads Hidden.
TEST_F(FinderTest, CtrlAndShiftEnterHideTheSelectedWindowAndTheFinderStaysOpen) {
    AddWindow(u"WineMine", u"winemine.exe", 1);
    const WinHandle pad = AddWindow(u"Notepad", u"notepad.exe", 2);
    Open();
    finder.SetQuery(u"mine");
    ASSERT_EQ(finder.Count(), 1);
    const WinHandle mine = finder.Row(0).Handle;

    EXPECT_TRUE(Key(FinderKey::Enter, true, false));
    EXPECT_TRUE(finder.IsOpen());
    EXPECT_EQ(peer.closes, 0);
    EXPECT_FALSE(desk.Get(mine).visible);
    ASSERT_EQ(finder.Count(), 1) << "the list is made again with the same words";
    EXPECT_TRUE(finder.Row(0).Hidden);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());

    // A hidden row is not hidden again.
    Key(FinderKey::Enter, false, true);
    EXPECT_EQ(HiddenWindows.Count(), 1);
    EXPECT_TRUE(fp.notifyIcons.icons.empty());

    finder.SetQuery(u"notepad");
    EXPECT_TRUE(Key(FinderKey::Enter, false, true));
    EXPECT_FALSE(desk.Get(pad).visible);
    // The icon is keyed by the form's handle and the window.
    EXPECT_EQ(fp.notifyIcons.icons.count({formPeer.handle, pad}), 1u);
    EXPECT_TRUE(finder.IsOpen());
    EXPECT_TRUE(finder.Row(0).Hidden);
}

// Escape gives the focus back to the window that was in front at Open, even though the finder's
// own window holds it now. Losing the focus closes the finder and leaves the foreground where it
// went.
TEST_F(FinderTest, EscGivesTheFocusBackAndLosingTheFocusLeavesItWhereItWent) {
    const WinHandle before = AddWindow(u"Before", u"b.exe", 1);
    const WinHandle elsewhere = AddWindow(u"Elsewhere", u"e.exe", 2);
    desk.SetForegroundWindow(before);
    Open();
    desk.foreground = 0x9999;  // the finder's own window
    EXPECT_TRUE(Key(FinderKey::Escape));
    EXPECT_FALSE(finder.IsOpen());
    EXPECT_EQ(desk.foreground, before);

    Open();
    desk.SetForegroundWindow(elsewhere);
    finder.FocusLost();
    EXPECT_FALSE(finder.IsOpen());
    EXPECT_EQ(peer.closes, 2);
    EXPECT_EQ(desk.foreground, elsewhere);
    finder.FocusLost();  // the window's own deactivation while it closes
    // A second focus loss after closing does not close the view again.
    EXPECT_EQ(peer.closes, 2);
    EXPECT_FALSE(Key(FinderKey::Down)) << "a closed finder takes no keys";
}

// A row whose window was destroyed is dropped when the finder looks at it. The finder stays open
// and the next row is selected.
TEST_F(FinderTest, AWindowGoneMeanwhileIsDroppedAndNeverActedOn) {
    const WinHandle gone = AddWindow(u"Gone", u"g.exe", 1);
    AddWindow(u"Stays", u"s.exe", 2);
    HideWindow(gone, true);
    Open();
    ASSERT_EQ(finder.Row(0).Handle, gone);

    desk.Destroy(gone);
    EXPECT_TRUE(Key(FinderKey::Enter));
    EXPECT_TRUE(finder.IsOpen()) << "nothing was acted on";
    EXPECT_EQ(Titles(), std::vector<Text>{u"Stays"});
    EXPECT_EQ(finder.Selected(), 0);
    // Only the earlier HideWindow wrote a placement, so Enter showed nothing.
    EXPECT_EQ(desk.placementsWritten.size(), 1u) << "only the hide";

    const WinHandle also = finder.Row(0).Handle;
    desk.Destroy(also);
    finder.SetQuery(u"s");
    EXPECT_EQ(finder.Count(), 0);
    // With no rows the selection is -1, and keys are still taken while the finder is open.
    EXPECT_EQ(finder.Selected(), -1);
    for (FinderKey k : {FinderKey::Down, FinderKey::End, FinderKey::Enter})
        EXPECT_TRUE(Key(k, k == FinderKey::Enter));
    EXPECT_TRUE(finder.IsOpen());
}

TEST_F(FinderTest, AGoneWindowOutOfViewIsDroppedOnceItComesIntoView) {
    for (int i = 0; i < 8; ++i) AddWindow(u"W" + Text(1, static_cast<char16_t>(u'0' + i)), u"w", 1);
    // Only three rows are reported in view, starting at `top`.
    peer.onScreen = 3;
    Open();
    ASSERT_EQ(Titles(),
              (std::vector<Text>{u"W0", u"W1", u"W2", u"W3", u"W4", u"W5", u"W6", u"W7"}));
    desk.Destroy(finder.Row(1).Handle);  // in view
    desk.Destroy(finder.Row(5).Handle);  // out of view
    desk.asked.clear();

    // Row 1 (W1) is in view and dropped. Row 5 (W5) is out of view and stays listed.
    finder.SetQuery(u"w");
    EXPECT_EQ(Titles(), (std::vector<Text>{u"W0", u"W2", u"W3", u"W4", u"W5", u"W6", u"W7"}));
    EXPECT_LE(desk.asked["exists"], 8) << "only the rows in view are asked about";

    // Paging down brings it into view, and it is dropped.
    peer.top = 3;
    EXPECT_TRUE(Key(FinderKey::PageDown));
    EXPECT_EQ(Titles(), (std::vector<Text>{u"W0", u"W2", u"W3", u"W4", u"W6", u"W7"}));
    EXPECT_EQ(Selected().Title, u"W4");

    // The selected row is asked about just before Enter acts, wherever the view is.
    peer.top = 0;
    // Row 4 is W6, outside the view that now starts at 0. Enter still checks it, drops it, and W7
    // slides into index 4 with nothing acted on.
    finder.Select(4);
    desk.Destroy(Selected().Handle);
    EXPECT_TRUE(Key(FinderKey::Enter));
    EXPECT_TRUE(finder.IsOpen()) << "nothing was acted on";
    EXPECT_EQ(Selected().Title, u"W7");
    const WinHandle last = Selected().Handle;
    EXPECT_TRUE(Key(FinderKey::Enter));
    EXPECT_FALSE(finder.IsOpen());
    EXPECT_EQ(desk.foreground, last);
}

// Program names are not read at Open. ProgramOf reads a process's name on demand and keeps it, so
// pid 1's two windows cost one read. A query reads the names still missing, here beta's, and
// FillPrograms leaves nothing to read afterwards.
TEST_F(FinderTest, ProgramNamesAreReadAfterOpeningOncePerProcess) {
    AddWindow(u"One", u"C:\\a\\alpha.exe", 1);
    AddWindow(u"Two", u"C:\\a\\alpha.exe", 1);
    AddWindow(u"Three", u"C:\\b\\beta.exe", 2);
    desk.asked.clear();
    Open();
    ASSERT_EQ(Titles(), (std::vector<Text>{u"One", u"Two", u"Three"}));
    EXPECT_EQ(desk.asked["program"], 0) << "not in the way of the first paint";
    EXPECT_EQ(finder.ProgramOf(0), u"alpha.exe");
    EXPECT_EQ(desk.asked["program"], 1);
    finder.SetQuery(u"beta");  // the words need every name
    EXPECT_EQ(Titles(), std::vector<Text>{u"Three"});
    EXPECT_EQ(desk.asked["program"], 2) << "once per process";
    finder.FillPrograms();
    finder.SetQuery(u"alpha");
    EXPECT_EQ(Titles(), (std::vector<Text>{u"One", u"Two"}));
    EXPECT_EQ(desk.asked["program"], 2);
}

// Opening sends no icon request. The first IconOf sends one message and the second reuses the
// answer, with no blocking call on the hung window.
TEST_F(FinderTest, AHungWindowsIconIsAskedForOnceAndOnlyWhenItsRowIsDrawn) {
    fake::FakeWindow w;
    w.title = u"Hung";
    w.hung = true;
    w.iconSmall2 = 0x77;
    const WinHandle hung = desk.Add(w);
    Open();
    EXPECT_EQ(desk.iconMessagesSent, 0);
    ASSERT_EQ(finder.Row(0).Handle, hung);
    finder.IconOf(0);
    finder.IconOf(0);
    EXPECT_EQ(desk.iconMessagesSent, 1);
    EXPECT_EQ(desk.blockingCallsOnHung, 0);
}

TEST_F(FinderTest, TheFinderKeyAndTheMenuItemOpenIt) {
    // The stored key name F7 is kept, becomes hotkey value 118, and is registered with no
    // modifiers.
    fp.registry.PutString(kKey, u"keyFind", u"F7");
    form->FormCreate();
    EXPECT_EQ(Stored(u"keyFind"), u"F7");
    EXPECT_EQ(form->hkFind.HotKey(), 118);
    EXPECT_TRUE(fp.hotkeys.IsRegistered(0, 118));
    const WinHandle before = AddWindow(u"Before", u"b.exe", 1);
    desk.SetForegroundWindow(before);

    // The hotkey message for that registration opens the finder.
    form->WMHotKey(HotKeyLParam(0, 118));
    EXPECT_EQ(peer.shows, 1);
    EXPECT_TRUE(finder.IsOpen());
    finder.KeyDown(FinderKey::Escape, false, false, 1);
    EXPECT_EQ(desk.foreground, before);

    // From the menu opened by its hotkey, Esc goes back to the window in front before it.
    EXPECT_EQ(IndexOf(form->FindWindow1) + 1, IndexOf(form->Donothing1));
    // While the menu is open, another window (0x3330) holds the front and Find window is chosen.
    // Escape must still go back to the window that was in front before the menu, not to 0x3330.
    menu.whileOpen = [&] {
        desk.foreground = 0x3330;
        menu.choose = IndexOf(form->FindWindow1);
    };
    form->WMHotKey(HotKeyLParam(0, 113));
    EXPECT_EQ(peer.shows, 2);
    ASSERT_TRUE(finder.IsOpen());
    finder.KeyDown(FinderKey::Escape, false, false, 1);
    EXPECT_EQ(desk.foreground, before);
}

}  // namespace
}  // namespace oxm::test
