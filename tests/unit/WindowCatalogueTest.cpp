/*
 * Checks how BuildWindowRecord decides whether a desktop window is listed, how it cuts captions
 * and finds icons, and how RefreshVisibleWindows fills VisibleWindows. Each test adds fake windows
 * through the fixture's desk, calls the catalogue functions, then checks the records and the
 * counters the fake desktop keeps: properties asked, icon messages sent, and file icons loaded and
 * destroyed. A record whose Handle is 0 stands for a window that is not listed. The program-icon
 * cache is shared state: it lasts between queries until FreeProgramIcons empties it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DesktopFixture.h"

namespace oxm {
namespace {

using Catalogue = test::DesktopTest;

// Each case changes one property of an ordinary titled window, so a failure names one rule. The
// desktop title and the taskbar class are matched with exact case, so the lower-case variants stay
// listed.
TEST_F(Catalogue, EligibilityRulesDecideWhichWindowsAreListed) {
    struct Case {
        const char* what;
        fake::FakeWindow window;
        bool listed;
    };
    WinHandle ownerWindow = desk.AddApp(u"Owner");
    fake::FakeWindow base;
    base.title = u"Editor";
    // Returns a changed copy, so base stays the ordinary window for every case.
    auto with = [&](auto change) {
        fake::FakeWindow w = base;
        change(w);
        return w;
    };
    std::vector<Case> cases = {
        {"ordinary window", base, true},
        {"owned dialog", with([&](auto& w) { w.owner = ownerWindow; }), false},
        {"untitled", with([](auto& w) { w.title.clear(); }), false},
        {"hidden", with([](auto& w) { w.visible = false; }), false},
        {"minimised", with([](auto& w) { w.placement.showCmd = SW_SHOWMINIMIZED_; }), true},
        {"desktop by title", with([](auto& w) { w.title = u"Program Manager"; }), false},
        {"title differing in case", with([](auto& w) { w.title = u"program manager"; }), true},
        {"taskbar by class", with([](auto& w) { w.className = u"Shell_TrayWnd"; }), false},
        {"taskbar class in other case", with([](auto& w) { w.className = u"shell_traywnd"; }),
         true},
        {"cloaked (suspended app, other virtual desktop)", with([](auto& w) { w.cloaked = true; }),
         false},
    };
    for (auto& c : cases) {
        // Each case window is added, judged and destroyed before the next one, so the cases do not
        // see each other's windows.
        WinHandle h = desk.Add(c.window);
        auto record = BuildWindowRecord(h);
        EXPECT_EQ(record->Handle != 0, c.listed) << c.what;
        // A refused window must also leave Caption empty, not only set Handle to 0.
        if (!c.listed) EXPECT_TRUE(record->Caption.empty()) << c.what;
        desk.Destroy(h);
    }
    // A handle that names no window still yields a record to dereference, with Handle 0.
    EXPECT_EQ(BuildWindowRecord(0xDEAD0)->Handle, 0u) << "no such window";
}

// Windows registered with SetApplicationWindow and SetSettingsWindow are left out by handle,
// whatever their titles are. A third window of the same program is listed, so refreshing lists
// exactly one.
TEST_F(Catalogue, ApplicationAndSettingsWindowsAreNeverListedButOtherOwnWindowsAre) {
    WinHandle app = desk.AddApp(u"Oxmere application");
    WinHandle main = desk.AddApp(u"Qualdrex Pallion");
    WinHandle other = desk.AddApp(u"Another window of ours");
    SetApplicationWindow(app);
    SetSettingsWindow(main);
    EXPECT_EQ(BuildWindowRecord(app)->Handle, 0u);
    EXPECT_EQ(BuildWindowRecord(main)->Handle, 0u);
    EXPECT_EQ(BuildWindowRecord(other)->Handle, other);
    RefreshVisibleWindows();
    ASSERT_EQ(VisibleWindows.Count(), 1);
    EXPECT_EQ(VisibleWindows.Items(0).Handle, other);
}

TEST_F(Catalogue, CaptionIsCutTo35CodeUnits) {
    // t36 is 36 code units, and only its first 35 are kept. Shorter captions are kept unchanged.
    Text t35(35, u'a'), t36 = t35 + u"b";
    EXPECT_EQ(BuildWindowRecord(desk.AddApp(t35))->Caption, t35);
    EXPECT_EQ(BuildWindowRecord(desk.AddApp(t36))->Caption, t35);
    EXPECT_EQ(BuildWindowRecord(desk.AddApp(u"short"))->Caption, u"short");
}

// The sources are tried in order: iconSmall2, iconSmall, iconBig, class small icon, class icon.
// The test fills them from the back, so each newly set source must win over those set before it.
TEST_F(Catalogue, IconQueryTakesTheFirstAnswerInOrder) {
    fake::FakeWindow w;
    w.title = u"Icons";
    w.iconSmall2 = 0;
    w.iconSmall = 0;
    w.iconBig = 0;
    w.classIconSmall = 0x50;
    w.classIcon = 0x60;
    WinHandle h = desk.Add(w);
    EXPECT_EQ(QueryWindowIcon(h), 0x50u) << "class small icon when the window answers 0";
    desk.Get(h).iconBig = 0x30;
    EXPECT_EQ(QueryWindowIcon(h), 0x30u);
    desk.Get(h).iconSmall = 0x20;
    EXPECT_EQ(QueryWindowIcon(h), 0x20u);
    desk.Get(h).iconSmall2 = 0x10;
    EXPECT_EQ(QueryWindowIcon(h), 0x10u);
    // The window is replaced while its handle is kept, which clears every icon including
    // classIconSmall. That leaves classIcon as the only source.
    fake::FakeWindow fresh;
    fresh.handle = h;
    fresh.title = u"None";
    desk.Get(h) = fresh;
    desk.Get(h).classIcon = 0x60;
    EXPECT_EQ(QueryWindowIcon(h), 0x60u);
    desk.Get(h).classIcon = 0;
    EXPECT_EQ(QueryWindowIcon(h), 0u);
    EXPECT_NE(BuildWindowRecord(h)->Handle, 0u) << "a window without any icon is still listed";
}

// Although iconSmall2 is set, a hung window answers no message. The query sends just one message
// and then takes the class small icon, 0x50.
TEST_F(Catalogue, HungWindowIsAskedOnceAndFallsBackToItsClassIcon) {
    fake::FakeWindow w;
    w.title = u"Busy";
    w.hung = true;
    w.iconSmall2 = 0x10;
    w.classIconSmall = 0x50;
    WinHandle h = desk.Add(w);
    // Reset so that only the messages of this query are counted.
    desk.iconMessagesSent = 0;
    EXPECT_EQ(QueryWindowIcon(h), 0x50u);
    EXPECT_EQ(desk.iconMessagesSent, 1);
}

TEST_F(Catalogue, RefreshListsEligibleWindowsInEnumerationOrderAndReplacesTheOldRecords) {
    WinHandle a = desk.AddApp(u"A");
    desk.Add({.title = u"", .visible = true});
    WinHandle b = desk.AddApp(u"B");
    desk.Add({.title = u"Hidden", .visible = false});
    WinHandle c = desk.AddApp(u"C");
    RefreshVisibleWindows();
    // The order c, b, a is the reverse of adding, and the test takes it as the fake desktop's
    // enumeration order. The second refresh gives the same three and does not append duplicates.
    EXPECT_EQ(Handles(VisibleWindows), (std::vector<WinHandle>{c, b, a}));
    RefreshVisibleWindows();
    EXPECT_EQ(Handles(VisibleWindows), (std::vector<WinHandle>{c, b, a}));
}

TEST_F(Catalogue, EveryTaskbarWindowIsLeftOutAndCloakedOnesAreNotListed) {
    WinHandle a = desk.AddApp(u"App");
    // Both taskbar-class windows are checked, so the test fails if only the first match is
    // skipped.
    WinHandle first = desk.Add({.title = u"Taskbar", .className = u"Shell_TrayWnd"});
    WinHandle cloaked = desk.Add({.title = u"Settings", .cloaked = true});
    WinHandle second = desk.Add({.title = u"Another taskbar", .className = u"Shell_TrayWnd"});
    WinHandle b = desk.AddApp(u"Other app");
    RefreshVisibleWindows();
    EXPECT_EQ(Handles(VisibleWindows), (std::vector<WinHandle>{b, a}));
    for (WinHandle w : {first, second, cloaked}) EXPECT_EQ(BuildWindowRecord(w)->Handle, 0u) << w;
}

// The rules are asked cheapest first: a window that is not shown costs one question, and no
// window's class is read to find the taskbar.
TEST_F(Catalogue, RefreshAsksInvisibleWindowsNothingMoreAndDefersIcons) {
    // With 20 hidden windows and one shown, "visible" is asked 21 times. Owner, title and cloaked
    // are asked only of the shown window, and the class is never asked.
    for (int i = 0; i < 20; ++i) desk.Add({.title = u"Invisible", .visible = false});
    WinHandle shown = desk.AddApp(u"Shown", 0x10);
    desk.iconMessagesSent = 0;
    desk.asked.clear();
    RefreshVisibleWindows();
    ASSERT_EQ(Handles(VisibleWindows), std::vector<WinHandle>{shown});
    const std::map<std::string, int> expected = {
        {"visible", 21}, {"owner", 1}, {"title", 1}, {"cloaked", 1}};
    EXPECT_EQ(desk.asked, expected);
    // Refresh leaves the icon unset and marks it deferred, while BuildWindowRecord fetches the
    // 0x10 icon at once.
    EXPECT_TRUE(VisibleWindows.Items(0).IconDeferred);
    EXPECT_EQ(VisibleWindows.Items(0).Icon, 0u);
    EXPECT_EQ(desk.iconMessagesSent, 0) << "the menu asks for icons when it draws";
    auto record = BuildWindowRecord(shown);
    EXPECT_FALSE(record->IconDeferred);
    EXPECT_EQ(record->Icon, 0x10u) << "a record built for hiding carries its icon at once";
}

// After the window's own answers and its class icons: the small icon of its program's file,
// loaded once per program and kept until FreeProgramIcons.
TEST_F(Catalogue, WindowWithoutIconsGetsItsProgramsIconOncePerProgram) {
    // bare.exe is not among filesWithIcons, and the closed window has an empty program path.
    const Text editor = u"C:\\Apps\\editor.exe", viewer = u"C:\\Apps\\viewer.exe";
    desk.filesWithIcons = {editor, viewer};
    WinHandle e1 = desk.Add({.title = u"Editor 1", .program = editor});
    WinHandle e2 = desk.Add({.title = u"Editor 2", .program = editor});
    WinHandle v = desk.Add({.title = u"Viewer", .program = viewer});
    WinHandle bare = desk.Add({.title = u"No icon file", .program = u"C:\\Apps\\bare.exe"});
    WinHandle closed = desk.Add({.title = u"Administrator", .program = u""});
    WinHandle classIcon =
        desk.Add({.title = u"Own class icon", .classIcon = 0x60, .program = editor});

    const IconHandle editorIcon = QueryWindowIcon(e1);
    EXPECT_NE(editorIcon, 0u);
    EXPECT_TRUE(desk.liveFileIcons.count(editorIcon));
    EXPECT_EQ(QueryWindowIcon(e2), editorIcon) << "one icon per program";
    const IconHandle viewerIcon = QueryWindowIcon(v);
    EXPECT_NE(viewerIcon, 0u);
    EXPECT_NE(viewerIcon, editorIcon);
    EXPECT_EQ(QueryWindowIcon(bare), 0u);
    EXPECT_EQ(QueryWindowIcon(bare), 0u);
    EXPECT_EQ(QueryWindowIcon(closed), 0u) << "a process that cannot be opened gives no image";
    EXPECT_EQ(QueryWindowIcon(classIcon), 0x60u) << "the window's own icons come first";
    // Three loads: editor once (e2 reuses it), viewer once, and bare.exe once even though it is
    // queried twice, so a failed load is remembered too. The closed window and the window with its
    // own class icon load nothing.
    EXPECT_EQ(desk.fileIconLoads, 3) << "editor, viewer, and the icon-less file once";

    HideWindow(e1, true);
    // The hidden record holds the same handle as the cache rather than a copy, so freeing the
    // cache must not destroy it twice.
    EXPECT_EQ(HiddenWindows.Items(0).Icon, editorIcon) << "records borrow the program's icon";

    FreeProgramIcons();
    EXPECT_TRUE(desk.liveFileIcons.empty());
    EXPECT_EQ(desk.badIconDestroys, 0);
    // Once the cache is freed, the next query loads a fresh handle, and exactly one file icon is
    // live again.
    EXPECT_NE(QueryWindowIcon(e2), editorIcon) << "loaded anew after the cache was freed";
    EXPECT_EQ(desk.liveFileIcons.size(), 1u);
}

// A frame of class ApplicationFrameWindow takes the icon of the program behind its
// Windows.UI.Core.CoreWindow child. A frame without such a child falls back to its own program's
// icon.
TEST_F(Catalogue, StoreAppFrameTakesTheIconOfTheAppItHosts) {
    const Text host = u"C:\\Windows\\System32\\ApplicationFrameHost.exe";
    const Text calc = u"C:\\Program Files\\WindowsApps\\Calculator.exe";
    desk.filesWithIcons = {host, calc};
    WinHandle frame =
        desk.Add({.title = u"Calculator", .className = u"ApplicationFrameWindow", .program = host});
    WinHandle empty =
        desk.Add({.title = u"Photos", .className = u"ApplicationFrameWindow", .program = host});
    desk.AddChild(frame, {.className = u"Windows.UI.Core.CoreWindow", .program = calc});
    desk.AddChild(empty, {.className = u"SomethingElse", .program = calc});
    const IconHandle calcIcon = QueryWindowIcon(frame);
    EXPECT_NE(calcIcon, 0u);
    EXPECT_EQ(calcIcon, ProgramIcon(calc));
    EXPECT_EQ(QueryWindowIcon(empty), ProgramIcon(host))
        << "no hosted app: the frame's own program";
    EXPECT_NE(ProgramIcon(host), calcIcon);
}

// Of two records with handle 1, only the later one is removed, and the order of the rest is kept.
// An unknown handle, 7, changes nothing.
TEST_F(Catalogue, RemoveByHandleRemovesOnlyTheLastRecordOfThatHandle) {
    TWindowsList list;
    auto add = [&](WinHandle h, const char16_t* cap) {
        auto r = std::make_unique<TQvWindow>();
        r->Handle = h;
        r->Caption = cap;
        list.Add(std::move(r));
    };
    add(1, u"first");
    add(2, u"other");
    add(1, u"second");
    list.RemoveByHandle(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).Caption, u"first");
    EXPECT_EQ(list.Items(1).Caption, u"other");
    list.RemoveByHandle(7);
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace
}  // namespace oxm
