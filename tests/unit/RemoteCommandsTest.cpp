// What the running instance does with a command from the command line, on the fake desktop.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/RemoteCommands.h"
#include "unit/MainFormFixture.h"

namespace oxm::test {
namespace {

using remote::Command;
using remote::Verb;

// Builds on MainFormTest's fake desktop and main form. The helpers add windows, run one command
// through ExecuteCommand and read back the form's HiddenWindows list.
class RemoteCommandsTest : public MainFormTest {
  protected:
    // Every window gets process 0x700 unless given one; only the Run test needs distinct
    // processes.
    WinHandle AddWindow(const Text& title, const Text& program, std::uint32_t pid = 0x700) {
        fake::FakeWindow w;
        w.title = title;
        w.program = program;
        w.processId = pid;
        return desk.Add(w);
    }
    // An empty program or title means that part of the command is not given. The window callback
    // is null because no test using this helper sends Verb::Run.
    CommandOutcome Run(Verb verb, const Text& program = u"", const Text& title = u"") {
        Command c;
        c.verb = verb;
        c.program = program;
        c.title = title;
        return ExecuteCommand(*form, c, nullptr);
    }
    bool Visible(WinHandle w) { return desk.IsWindowVisible(w); }
    // Handles come back in HiddenWindows order, so comparing against a vector also checks that
    // order.
    std::vector<WinHandle> Hidden() {
        std::vector<WinHandle> out;
        for (int i = 0; i < HiddenWindows.Count(); ++i)
            out.push_back(HiddenWindows.Items(i).Handle);
        return out;
    }

    // Commands match programs by file name, so tests name this path upper-case, without its
    // extension or under another directory.
    static constexpr char16_t kNotepad[] = u"C:\\windows\\system32\\notepad.exe";
};

TEST_F(RemoteCommandsTest, HideMatchesAsTheRulesDoAndOnlyListedWindows) {
    const WinHandle untitled = AddWindow(u"Untitled - Notepad", kNotepad);
    const WinHandle secret = AddWindow(u"Secret plans.txt - Notepad", kNotepad);
    const WinHandle calc = AddWindow(u"Calculator", u"C:\\windows\\calc.exe");
    fake::FakeWindow owned;
    // A Notepad window owned by the calculator: it matches, but only its owner could take it.
    owned.title = u"Find - Notepad";
    owned.program = kNotepad;
    owned.owner = calc;
    const WinHandle dialog = desk.Add(owned);

    // Both parts match case-insensitively, and the title as a substring: "SECRET" hides "Secret
    // plans.txt - Notepad" but not "Untitled - Notepad".
    EXPECT_EQ(Run(Verb::Hide, u"NOTEPAD.EXE", u"SECRET").exitCode, remote::kExitDone);
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{secret});
    // Hidden already: nothing left that matches.
    EXPECT_EQ(Run(Verb::Hide, u"notepad.exe", u"secret").exitCode, remote::kExitNothing);
    EXPECT_EQ(Run(Verb::Hide, u"nothing.exe").exitCode, remote::kExitNothing);
    // Named without its extension, as people type it.
    EXPECT_EQ(Run(Verb::Hide, u"note").exitCode, remote::kExitNothing);
    // The directory is ignored and a missing extension accepted, so this hides the untitled
    // window.
    EXPECT_EQ(Run(Verb::Hide, u"D:\\elsewhere\\Notepad").exitCode, remote::kExitDone);
    EXPECT_FALSE(Visible(untitled));
    EXPECT_TRUE(Visible(dialog));  // owned: the listing rules leave it
    EXPECT_TRUE(Visible(calc));
    // Hide makes no notification icons; only Tray does.
    EXPECT_TRUE(fp.notifyIcons.icons.empty());
}

TEST_F(RemoteCommandsTest, TrayGivesEachMatchingWindowItsIconAndShowTakesItBack) {
    const WinHandle a = AddWindow(u"Report - Notepad", kNotepad);
    const WinHandle b = AddWindow(u"Report.xls - Sheet", u"C:\\sheet.exe");
    const WinHandle c = AddWindow(u"Other - Notepad", kNotepad);
    // A title alone matches across programs: "report" takes a and b but not c.
    EXPECT_EQ(Run(Verb::Tray, u"", u"report").exitCode, remote::kExitDone);
    EXPECT_FALSE(Visible(a));
    EXPECT_FALSE(Visible(b));
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, a));
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, b));

    // A visible window that matches is not Oxmere's to show.
    EXPECT_EQ(Run(Verb::Show, u"", u"Other").exitCode, remote::kExitNothing);
    // Program and title together pick only a. The icon and hidden-list entry of b are left alone.
    EXPECT_EQ(Run(Verb::Show, u"notepad.exe", u"report").exitCode, remote::kExitDone);
    EXPECT_TRUE(Visible(a));
    EXPECT_FALSE(fp.notifyIcons.Has(formPeer.handle, a));
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, b));
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{b});
    // The only remaining Notepad window, c, is visible, so there is nothing to show.
    EXPECT_EQ(Run(Verb::Show, u"notepad.exe").exitCode, remote::kExitNothing);
    EXPECT_TRUE(Visible(c));
}

TEST_F(RemoteCommandsTest, HideAllAndShowAllAreTheMenuTogglesTwoWays) {
    // With no windows on the desktop, both commands report that nothing was done.
    EXPECT_EQ(Run(Verb::HideAll).exitCode, remote::kExitNothing);
    EXPECT_EQ(Run(Verb::ShowAll).exitCode, remote::kExitNothing);
    const WinHandle a = AddWindow(u"A", kNotepad);
    const WinHandle b = AddWindow(u"B", kNotepad);
    EXPECT_EQ(Run(Verb::HideAll).exitCode, remote::kExitDone);
    EXPECT_FALSE(Visible(a));
    EXPECT_FALSE(Visible(b));
    EXPECT_EQ(form->HideAllWindows1->Tag, 0);  // the menu's next click shows them
    EXPECT_EQ(Run(Verb::ShowAll).exitCode, remote::kExitDone);
    EXPECT_TRUE(Visible(a));
    EXPECT_TRUE(Visible(b));
    EXPECT_TRUE(Hidden().empty());
    // Tag is back to 1, so the menu's next click hides again.
    EXPECT_EQ(form->HideAllWindows1->Tag, 1);
}

TEST_F(RemoteCommandsTest, ListIsTheMenusWindowsInItsOrderVisibleFirst) {
    // In the listed line the tab becomes one blank and "\r\n" two blanks, and the title is not cut
    // at any length.
    const WinHandle a =
        AddWindow(u"Alpha\tTabbed\r\nTitle that is longer than thirty-five units", kNotepad);
    const WinHandle b = AddWindow(u"Beta", u"C:\\b.exe");
    const WinHandle c = AddWindow(u"Gamma", u"C:\\c.exe");
    // An empty program leaves the program field empty, so the line starts with two tabs.
    const WinHandle d = AddWindow(u"Delta", u"");
    Run(Verb::Hide, u"b.exe");
    Run(Verb::Hide, u"c.exe");
    const CommandOutcome listed = Run(Verb::List);
    EXPECT_EQ(listed.exitCode, remote::kExitDone);

    auto hex = [](WinHandle w) {
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        Text t;
        // Eight uppercase digits, zero-padded: handle 0x1A2 gives "000001A2".
        for (int shift = 28; shift >= 0; shift -= 4) t.push_back(digits[(w >> shift) & 0xF]);
        return t;
    };
    // The menu, opened now, shows the same windows in the same order.
    auto decimal = [](WinHandle w) {
        Text t;
        // Plain decimal with no padding: 305 gives "305", and 0 gives "0". The menu items' Hint
        // holds this form, which is how items are matched to lines.
        do t.insert(t.begin(), static_cast<char16_t>(u'0' + w % 10));
        while ((w /= 10) != 0);
        return t;
    };
    // Each line's tail after the V/H mark and hex handle is: tab, program file name, tab, cleaned
    // title, CRLF.
    const std::vector<std::pair<WinHandle, Text>> lines = {
        {a, u"\tnotepad.exe\tAlpha Tabbed  Title that is longer than thirty-five units\r\n"},
        {b, u"\tb.exe\tBeta\r\n"},
        {c, u"\tc.exe\tGamma\r\n"},
        {d, u"\t\tDelta\r\n"},
    };
    // Opening the tray menu fills its sections. The expected text is built in menu order, the
    // visible section first and then the hidden one.
    form->pmnuTray.Popup(0, 0);
    Text expected;
    for (auto* header : {form->PmnuVisibledWindows, form->PmnuInvisibledWindows})
        for (ui::TMenuItem* item : Section(header))
            for (const auto& [w, rest] : lines)
                if (decimal(w) == item->Hint)
                    expected +=
                        Text(header == form->PmnuVisibledWindows ? u"V\t" : u"H\t") + hex(w) + rest;
    EXPECT_EQ(Narrow(listed.output), Narrow(expected));
    // Four lines confirms every window was found in the menu.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), u'\n'), 4);
}

TEST_F(RemoteCommandsTest, WindowsClosedWhileHiddenAreNeitherListedNorCountedAsShown) {
    const WinHandle open = AddWindow(u"Open", kNotepad);
    const WinHandle closed = AddWindow(u"Closed", kNotepad);
    Run(Verb::HideAll);
    desk.Destroy(closed);
    const Text listed = Run(Verb::List).output;
    // The destroyed window is dropped from the listing, leaving only "Open".
    EXPECT_EQ(std::count(listed.begin(), listed.end(), u'\n'), 1) << Narrow(listed);
    EXPECT_NE(listed.find(u"\tOpen\r\n"), Text::npos) << Narrow(listed);
    EXPECT_EQ(Run(Verb::ShowAll).exitCode, remote::kExitDone);
    EXPECT_TRUE(Visible(open));

    // Only closed ones left: nothing was shown.
    const WinHandle again = AddWindow(u"Again", kNotepad);
    EXPECT_EQ(Run(Verb::Hide, u"", u"again").exitCode, remote::kExitDone);
    desk.Destroy(again);
    EXPECT_EQ(Run(Verb::List).output.find(u"Again"), Text::npos);
    // The only hidden window was destroyed, so ShowAll shows nothing.
    EXPECT_EQ(Run(Verb::ShowAll).exitCode, remote::kExitNothing);
}

TEST_F(RemoteCommandsTest, ListWritesWholeTitlesWithEveryLineBreakAsABlank) {
    // The 300 'a's show there is no cut at this length. Of the eleven separated characters, the
    // first eight (U+0085, U+2028, U+2029, U+0080, U+009F, U+007F, \v, \f) each become a blank.
    // U+00A0 and U+2027 stay.
    Text title =
        Text(300, u'a') + u"|\u0085|\u2028|\u2029|\u0080|\u009f|\u007f|\v|\f|\u00a0|\u2027";
    const Text want = Text(300, u'a') + u"| | | | | | | | |\u00a0|\u2027";
    // The program name's U+2028 is likewise blanked, giving "odd name.exe".
    AddWindow(title, u"C:\\odd\u2028name.exe");
    const Text listed = Run(Verb::List).output;
    EXPECT_NE(listed.find(u"\todd name.exe\t" + want + u"\r\n"), Text::npos) << Narrow(listed);
    // None of those characters splits the record into extra lines.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), u'\n'), 1);
}

TEST_F(RemoteCommandsTest, ListThatWouldNotFitAReplyCutsOnlyItsLongestTitles) {
    // The normal title is 407 units and is hidden below. The other two, of kMaxReplyText and half
    // of it, stay visible.
    const Text normal = u"Report " + Text(400, u'r');
    AddWindow(normal, kNotepad);
    const WinHandle huge = AddWindow(Text(remote::kMaxReplyText, u'h'), kNotepad);
    AddWindow(Text(remote::kMaxReplyText / 2, u'g'), kNotepad);
    Run(Verb::Hide, u"", u"report");
    const Text listed = Run(Verb::List).output;
    // The reply fits kMaxReplyText and keeps all three lines and the normal title whole. The two
    // long titles are cut to one equal length between 1000 and half the limit.
    EXPECT_LE(listed.size(), remote::kMaxReplyText);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), u'\n'), 3);
    EXPECT_NE(listed.find(u"\t" + normal + u"\r\n"), Text::npos);
    // The two long ones, cut to the same length.
    const auto h = std::count(listed.begin(), listed.end(), u'h');
    EXPECT_EQ(std::count(listed.begin(), listed.end(), u'g'), h);
    EXPECT_GT(h, 1000);
    EXPECT_LT(h, remote::kMaxReplyText / 2);
    // Cutting the listing does not touch the window itself.
    EXPECT_TRUE(desk.IsWindowVisible(huge));
}

TEST_F(RemoteCommandsTest, EveryCommandThatActsOnWindowsSaysItWorksOnEachOfThem) {
    // Makes "Window 0" to "Window 4", all Notepad.
    for (int i = 0; i < 5; ++i)
        AddWindow(u"Window " + Text(1, static_cast<char16_t>(u'0' + i)), kNotepad);
    int told = 0;
    auto run = [&](Verb verb, const Text& program = u"", const Text& title = u"") {
        told = 0;
        Command c;
        c.verb = verb;
        c.program = program;
        c.title = title;
        // ExecuteCommand calls the fourth argument once per window it acts on, and told counts
        // those calls.
        return ExecuteCommand(*form, c, nullptr, [&] { ++told; }).exitCode;
    };
    EXPECT_EQ(run(Verb::Hide, u"notepad.exe", u"Window 1"), remote::kExitDone);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(run(Verb::Tray, u"notepad"), remote::kExitDone);
    // Four, not five: Window 1 is already hidden and is not counted again.
    EXPECT_EQ(told, 4);
    EXPECT_EQ(run(Verb::Show, u"", u"window"), remote::kExitDone);
    // Show "window" brings back all five hidden windows.
    EXPECT_EQ(told, 5);
    EXPECT_EQ(run(Verb::HideAll), remote::kExitDone);
    EXPECT_EQ(told, 5);
    EXPECT_EQ(run(Verb::ShowAll), remote::kExitDone);
    EXPECT_EQ(told, 5);
}

TEST_F(RemoteCommandsTest, RunWatchesOnlyAProcessTheReplyWindowsProcessStarted) {
    form->RulesPage.Engine.SetOwner(formPeer.handle);
    // The reply window belongs to process 0x800 and is hidden. Process 0x900 is one that 0x800
    // started and 0x901 is not.
    const WinHandle reply = AddWindow(u"", u"C:\\Tools\\Oxmere.exe", 0x800);
    desk.Get(reply).visible = false;
    desk.StartProcess(0x900, 0x800);  // the command's own program
    desk.StartProcess(0x901, 0x555);  // someone else's
    std::vector<WinHandle> told;
    auto run = [&](std::uint32_t pid, WinHandle replyWindow) {
        const Command c{Verb::Run, u"", u"", true, pid, replyWindow};
        return ExecuteCommand(*form, c, [&](WinHandle w) { told.push_back(w); });
    };
    struct Case {
        const char* what;
        std::uint32_t pid;
        WinHandle reply;
    } forged[] = {
        {"a process another one started", 0x901, reply},
        {"a process that does not run", 0x902, reply},
        {"a reply window that is gone", 0x900, 0x4321},
    };
    for (const Case& c : forged) {
        SCOPED_TRACE(c.what);
        // Each case is refused with nothing launched and no window group held.
        EXPECT_TRUE(run(c.pid, c.reply).refused);
        EXPECT_EQ(form->RulesPage.Engine.LaunchCount(), 0u);
        EXPECT_EQ(desk.groupsHeld, 0);
    }

    const CommandOutcome taken = run(0x900, reply);
    EXPECT_FALSE(taken.refused);
    EXPECT_EQ(taken.exitCode, remote::kExitDone);
    EXPECT_EQ(form->RulesPage.Engine.LaunchCount(), 1u);
    // Once accepted, the rules engine becomes the window-event sink, watching process 0x900.
    EXPECT_EQ(fp.winEvents.sink, &form->RulesPage.Engine);
    const WinHandle stranger = AddWindow(u"Someone else's", u"C:\\x.exe", 0x901);
    fp.winEvents.sink->WindowShown(stranger);
    // A window from a process not started by the command is left shown.
    EXPECT_TRUE(Visible(stranger));
    const WinHandle w = AddWindow(u"Started", u"C:\\app.exe", 0x900);
    fp.winEvents.sink->WindowShown(w);
    // A window of the watched process is reported through the callback and gets a tray icon.
    EXPECT_EQ(told, std::vector<WinHandle>{w});
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, w));
}

TEST_F(RemoteCommandsTest, ExitWaitsForTheAnswer) {
    const CommandOutcome exit = Run(Verb::Exit);
    EXPECT_EQ(exit.exitCode, remote::kExitDone);
    // Exit only flags that the program should quit after the reply, so no quit has happened yet.
    EXPECT_TRUE(exit.exitAfterAnswer);
    EXPECT_EQ(app.quits, 0);  // not before the command process has its answer
}

}  // namespace
}  // namespace oxm::test
