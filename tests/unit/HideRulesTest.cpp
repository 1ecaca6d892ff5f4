#include <gtest/gtest.h>

#include "engine/HideRules.h"
#include "platform/Error.h"
#include "unit/DesktopFixture.h"
#include "unit/MainFormFixture.h"

namespace oxm::test {
namespace {

TEST(HideRuleMatch, ProgramWithoutFolderOrCaseTitleAsContainedText) {
    struct Case {
        HideRule rule;
        Text program, title;
        bool matches;
    } cases[] = {
        {{u"notepad.exe", u"", 0}, u"C:\\windows\\system32\\NOTEPAD.EXE", u"x", true},
        {{u"D:\\Tools\\Notepad.exe", u"", 0}, u"C:\\windows\\notepad.exe", u"x", true},
        {{u"notepad.exe", u"", 0}, u"C:\\windows\\notepad2.exe", u"Untitled - Notepad", false},
        // Named without an extension: the file name without its extension.
        {{u"notepad", u"", 0}, u"C:\\windows\\notepad.exe", u"x", true},
        {{u"D:\\Tools\\NOTEPAD", u"", 0}, u"C:\\windows\\Notepad.Exe", u"x", true},
        {{u"notepad", u"", 0}, u"C:\\bin\\notepad", u"x", true},
        {{u"note", u"", 0}, u"C:\\windows\\notepad.exe", u"x", false},
        {{u"notepad", u"", 0}, u"C:\\windows\\notepad2.exe", u"x", false},
        {{u"exe", u"", 0}, u"C:\\windows\\.exe", u"x", false},
        // Given with one, the whole name counts.
        {{u"my.app", u"", 0}, u"C:\\my.app.exe", u"x", false},
        {{u"notepad.com", u"", 0}, u"C:\\windows\\notepad.exe", u"x", false},
        // A process that cannot be opened has no program: a program rule cannot name it.
        {{u"notepad.exe", u"", 0}, u"", u"x", false},
        {{u"", u"untitled", 0}, u"", u"Untitled - Notepad", true},
        {{u"", u"Report", 0}, u"C:\\a.exe", u"Untitled - Notepad", false},
        {{u"", u"\u00c9T\u00c9", 0}, u"C:\\a.exe", u"L'\u00e9t\u00e9 2024", true},
        {{u"notepad.exe", u"Secret", 1}, u"C:\\notepad.exe", u"my secret plans", true},
        {{u"notepad.exe", u"Secret", 1}, u"C:\\notepad.exe", u"Untitled - Notepad", false},
        {{u"calc.exe", u"Secret", 1}, u"C:\\notepad.exe", u"Secret", false},
        {{u"", u"", 0}, u"C:\\notepad.exe", u"Untitled - Notepad", false},
    };
    fake::FakePlatform fp;  // the locale's lower case
    for (const Case& c : cases)
        EXPECT_EQ(RuleMatches(c.rule, c.program, c.title), c.matches)
            << Narrow(c.rule.Program) << " / " << Narrow(c.rule.Title) << " on "
            << Narrow(c.program) << " / " << Narrow(c.title);
}

class HideRulesTest : public DesktopTest {
  protected:
    static constexpr WinHandle kOwner = 0x4440;
    void SetUp() override {
        DesktopTest::SetUp();
        engine.SetOwner(kOwner);
    }
    WinHandle AddNotepad(const Text& title = u"Untitled - Notepad", bool visible = true) {
        fake::FakeWindow w;
        w.title = title;
        w.visible = visible;
        w.program = u"C:\\windows\\system32\\notepad.exe";
        return desk.Add(w);
    }
    // Created as a program creates its window: invisible and untitled, shown a little later.
    WinHandle CreateNotepad() {
        const WinHandle w = AddNotepad(u"", false);
        events().sink->WindowCreated(w);
        return w;
    }
    void ShowUp(WinHandle w, const Text& title = u"Untitled - Notepad") {
        desk.Get(w).title = title;
        desk.Get(w).visible = true;
    }
    bool Visible(WinHandle w) { return desk.IsWindowVisible(w); }
    fake::FakeWinEvents& events() { return fp.winEvents; }
    HideRulesEngine engine;
    const HideRule notepad{u"notepad.exe", u"", kRuleHide};
    const HideRule notepadToTray{u"NOTEPAD.EXE", u"", kRuleHideToTray};
};

TEST_F(HideRulesTest, NoRulesNoWatchAndNoTimer) {
    engine.SetRules({});
    EXPECT_EQ(events().installs, 0);
    engine.SetRules({notepad});
    EXPECT_EQ(events().sink, &engine);
    CreateNotepad();
    EXPECT_TRUE(events().timer.has_value());
    engine.SetRules({});
    EXPECT_EQ(events().sink, nullptr);
    EXPECT_FALSE(events().timer.has_value());
    EXPECT_EQ(engine.PendingCount(), 0u);
}

TEST_F(HideRulesTest, NewRulesActOnEligibleOpenWindowsOnly) {
    const WinHandle a = AddNotepad();
    const WinHandle other = desk.AddApp(u"Calculator");
    fake::FakeWindow owned;
    owned.title = u"Find";
    owned.owner = a;
    owned.program = u"C:\\windows\\system32\\notepad.exe";
    const WinHandle dialog = desk.Add(owned);
    const WinHandle untitled = AddNotepad(u"");
    const WinHandle cloaked = AddNotepad();
    desk.Get(cloaked).cloaked = true;
    fake::FakeWindow mine;
    mine.handle = kOwner;
    mine.title = u"Notepad rules";
    desk.Add(mine);

    engine.SetRules({notepad, HideRule{u"", u"Notepad", kRuleHide}});
    EXPECT_FALSE(Visible(a));
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{a});
    EXPECT_FALSE(Visible(dialog)) << "hidden with its owner, though no rule acts on it";
    for (WinHandle w : {other, untitled, cloaked, kOwner}) EXPECT_TRUE(Visible(w)) << w;
    // Both rules name it: shown again, it stays shown whichever rule is asked.
    EXPECT_TRUE(engine.Handled(0, a));
    EXPECT_TRUE(engine.Handled(1, a));
}

TEST_F(HideRulesTest, HideToTrayGivesTheWindowItsIcon) {
    engine.SetRules({notepadToTray});
    const WinHandle w = CreateNotepad();
    ShowUp(w);
    events().Advance(50);
    EXPECT_FALSE(Visible(w));
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
    EXPECT_EQ(engine.PendingCount(), 0u);
    EXPECT_FALSE(events().timer.has_value());
}

// Wine reports no showing: the window is looked at again at the steps of kChecksMs after its
// creation until it is eligible, and let go after the last.
TEST_F(HideRulesTest, NewWindowIsLookedAtUntilItIsShownThenLetGo) {
    static_assert(std::size(HideRulesEngine::kChecksMs) == 8 &&
                      HideRulesEngine::kChecksMs[4] == 800 && HideRulesEngine::kChecksMs[7] == 2000,
                  "the table below walks these steps");
    engine.SetRules({notepad});
    const std::uint64_t created = events().now;
    const WinHandle late = CreateNotepad();
    const WinHandle never = CreateNotepad();
    EXPECT_EQ(*events().timer, created + 50);
    struct Step {
        std::uint64_t at;  // ms after the creation
        bool showLate;     // `late` shows up (and the system does not say so)
        bool lateVisible;
        std::size_t pending;
    } steps[] = {
        {700, false, false, 2},   // looked at six times, never eligible
        {700, true, true, 2},     // shown between two looks
        {799, false, true, 2},    // not looked at between 500 and 800 ms
        {800, false, false, 1},   // the next look hides it
        {1999, false, false, 1},  // the other one is still looked at
        {2000, false, false, 0},  // the last look lets it go
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        events().Advance(created + step.at - events().now);
        if (step.showLate) ShowUp(late);
        EXPECT_EQ(Visible(late), step.lateVisible);
        EXPECT_EQ(engine.PendingCount(), step.pending);
        EXPECT_EQ(events().timer.has_value(), step.pending != 0);
    }
    // Shown after it was let go, and the system does not say so: it stays.
    ShowUp(never);
    events().Advance(5000);
    EXPECT_TRUE(Visible(never));
}

TEST_F(HideRulesTest, ALateTimerLooksOnceNotOncePerMissedStep) {
    engine.SetRules({notepad});
    const WinHandle w = CreateNotepad();
    events().timer.reset();
    events().now += 1000;
    desk.asked.clear();
    engine.Tick();
    EXPECT_EQ(desk.asked["visible"], 1);
    EXPECT_EQ(*events().timer, events().now + 200);  // the step at 1200 ms
    ShowUp(w);
    events().Advance(200);
    EXPECT_FALSE(Visible(w));
}

TEST_F(HideRulesTest, ShownWindowIsConsideredAtOnce) {
    engine.SetRules({notepad});
    const WinHandle w = CreateNotepad();
    ShowUp(w);
    events().sink->WindowShown(w);
    EXPECT_FALSE(Visible(w));
    EXPECT_EQ(engine.PendingCount(), 0u);
    // Shown but still untitled: looked at again later.
    const WinHandle u = AddNotepad(u"");
    events().sink->WindowShown(u);
    EXPECT_EQ(engine.PendingCount(), 1u);
    desk.Get(u).title = u"Untitled - Notepad";
    events().Advance(50);
    EXPECT_FALSE(Visible(u));
}

TEST_F(HideRulesTest, OncePerAppearance) {
    engine.SetRules({notepad});
    const WinHandle w = CreateNotepad();
    ShowUp(w);
    events().Advance(50);
    ASSERT_FALSE(Visible(w));
    // The user shows it again; where the system reports the showing, the rule lets it be.
    ShowHiddenWindow(w, true);
    events().sink->WindowShown(w);
    events().Advance(3000);
    EXPECT_TRUE(Visible(w));
    // Saving the rules again keeps what an unchanged rule did.
    engine.SetRules({HideRule{u"", u"Calc", kRuleHide}, notepad});
    EXPECT_TRUE(Visible(w));
    EXPECT_TRUE(engine.Handled(1, w));

    // Closed, and a new window gets the same handle: a new appearance.
    desk.Destroy(w);
    events().sink->WindowDestroyed(w);
    EXPECT_FALSE(engine.Handled(1, w));
    fake::FakeWindow again;
    again.handle = w;
    again.visible = false;
    again.program = u"C:\\windows\\notepad.exe";
    desk.Add(again);
    events().sink->WindowCreated(w);
    ShowUp(w, u"notes.txt - Notepad");
    events().Advance(50);
    EXPECT_FALSE(Visible(w));
}

TEST_F(HideRulesTest, AReusedHandleIsANewWindowEvenWithoutItsDestruction) {
    engine.SetRules({notepad});
    const WinHandle w = AddNotepad();
    engine.SetRules({notepad, notepadToTray});  // only the new rule acts: hidden to the tray
    ASSERT_FALSE(Visible(w));
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
    RestoreWindowFromTray(w, kOwner);
    desk.Destroy(w);  // no destruction reported
    fake::FakeWindow again;
    again.handle = w;
    again.visible = false;
    again.program = u"C:\\windows\\notepad.exe";
    desk.Add(again);
    events().sink->WindowCreated(w);
    ShowUp(w);
    events().Advance(50);
    EXPECT_FALSE(Visible(w));
    EXPECT_FALSE(fp.notifyIcons.Has(kOwner, w));  // the first rule that names it acts
}

TEST_F(HideRulesTest, AnEditedRuleIsNewAndActsOnOpenWindows) {
    engine.SetRules({notepad});
    const WinHandle w = AddNotepad();
    ShowHiddenWindow(w, true);  // was hidden at once; the user took it back
    engine.SetRules({notepad});
    EXPECT_TRUE(Visible(w));
    engine.SetRules({notepadToTray});
    EXPECT_FALSE(Visible(w));
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
}

// The events come through system callbacks: what a handler raises goes to the sink its owner
// gave, and nowhere else.
TEST_F(HideRulesTest, AnErrorInAnEventGoesToTheErrorSink) {
    struct NoLocale : fake::FakeKeyboard {
        Text LowerCase(const Text&) override { throw AppError(u"No locale"); }
    } noLocale;
    Platform p = Sys();
    p.keyboard = &noLocale;
    SetPlatform(p);
    engine.SetRules({HideRule{u"", u"Notepad", kRuleHide}});
    const WinHandle w = CreateNotepad();
    ShowUp(w);
    events().sink->WindowShown(w);  // without a sink: dropped, and nothing escapes
    std::vector<Text> errors;
    engine.OnError = [&errors](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const AppError& error) {
            errors.push_back(error.Message());
        }
    };
    events().sink->WindowShown(w);
    events().Advance(50);
    EXPECT_EQ(errors, (std::vector<Text>{u"No locale", u"No locale"}));
    EXPECT_TRUE(Visible(w));
}

TEST_F(HideRulesTest, DestroyedPendingWindowStopsTheTimer) {
    engine.SetRules({notepad});
    const WinHandle w = CreateNotepad();
    desk.Destroy(w);
    events().sink->WindowDestroyed(w);
    EXPECT_EQ(engine.PendingCount(), 0u);
    EXPECT_FALSE(events().timer.has_value());
    // Gone without a word: let go at the next look.
    const WinHandle v = CreateNotepad();
    desk.Destroy(v);
    events().Advance(50);
    EXPECT_EQ(engine.PendingCount(), 0u);
    EXPECT_FALSE(events().timer.has_value());
}

}  // namespace
}  // namespace oxm::test

namespace oxm::test {
namespace {

// Without destruction events the lists would keep every window ever hidden.
TEST_F(HideRulesTest, ClosedWindowsAreDroppedWhenARuleActsAgain) {
    const WinHandle first = AddNotepad();
    engine.SetRules({notepad});
    ASSERT_TRUE(engine.Handled(0, first));
    desk.Destroy(first);  // nobody says so
    const WinHandle second = CreateNotepad();
    ShowUp(second);
    events().Advance(50);
    EXPECT_TRUE(engine.Handled(0, second));
    EXPECT_FALSE(engine.Handled(0, first));
}

}  // namespace
}  // namespace oxm::test

namespace oxm::test {
namespace {

// A program started by /run: the first eligible window of its process, or of any process
// started from it, is hidden, and the watch ends.
class LaunchWatchTest : public HideRulesTest {
  protected:
    static constexpr std::uint32_t kCommandProcess = 0x800;
    static constexpr std::uint32_t kStarted = 0x900;
    void SetUp() override {
        HideRulesTest::SetUp();
        command = AddOf(kCommandProcess, u"", false);
    }
    WinHandle AddOf(std::uint32_t pid, const Text& title, bool visible = true,
                    const Text& className = u"FakeClass") {
        fake::FakeWindow w;
        w.title = title;
        w.visible = visible;
        w.processId = pid;
        w.className = className;
        return desk.Add(w);
    }
    // The command process starts the program and asks for the watch, as /run does.
    bool Watch(bool toTray = false, std::uint32_t pid = kStarted) {
        desk.StartProcess(pid, kCommandProcess);
        return engine.WatchLaunch(desk.HoldStarted(pid, command), command, toTray,
                                  [this](WinHandle w) { told.push_back(w); });
    }
    // The watch has ended and holds nothing any more.
    void ExpectNoWatch() {
        EXPECT_EQ(engine.LaunchCount(), 0u);
        EXPECT_EQ(desk.groupsHeld, 0);
        EXPECT_EQ(events().sink, nullptr);  // no rules either
        EXPECT_FALSE(events().timer.has_value());
    }
    WinHandle command = 0;
    std::vector<WinHandle> told;
};

TEST_F(LaunchWatchTest, AWindowOfAnyProcessStartedFromTheProgramCountsThoughThoseBetweenEnded) {
    ASSERT_TRUE(Watch());
    EXPECT_EQ(events().sink, &engine);
    const WinHandle stranger = AddOf(0x901, u"Other program");
    events().sink->WindowCreated(stranger);
    // A launcher starts a launcher, which starts the program and ends before its window comes.
    desk.StartProcess(0x940, kStarted);
    desk.EndProcess(kStarted);
    desk.StartProcess(0x950, 0x940);
    desk.EndProcess(0x940);
    const WinHandle w = AddOf(0x950, u"", false);
    events().sink->WindowCreated(w);
    events().Advance(100);
    EXPECT_TRUE(told.empty());
    desk.Get(w).title = u"The program";
    desk.Get(w).visible = true;
    events().Advance(200);
    EXPECT_FALSE(Visible(w));
    EXPECT_EQ(told, std::vector<WinHandle>{w});
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    EXPECT_FALSE(fp.notifyIcons.Has(kOwner, w));
    EXPECT_TRUE(Visible(stranger));
    ExpectNoWatch();
    const WinHandle second = AddOf(0x950, u"Second window");
    EXPECT_TRUE(Visible(second));
}

TEST_F(LaunchWatchTest, AProcessThatGotTheIdOfAnEndedOneOfTheProgramIsAStranger) {
    ASSERT_TRUE(Watch());
    desk.StartProcess(0x950, kStarted);
    desk.EndProcess(kStarted);
    desk.StartProcess(kStarted, 0x123);  // the id given again, to a program of someone else
    const WinHandle stranger = AddOf(kStarted, u"Someone else's");
    events().sink->WindowShown(stranger);
    EXPECT_TRUE(Visible(stranger));
    EXPECT_TRUE(told.empty());
    const WinHandle ours = AddOf(0x950, u"The program");
    events().sink->WindowShown(ours);
    EXPECT_FALSE(Visible(ours));
    EXPECT_EQ(told, std::vector<WinHandle>{ours});
}

TEST_F(LaunchWatchTest, TheWatchEndsAsSoonAsTheProgramAndAllItStartedHaveEndedWithoutAWindow) {
    ASSERT_TRUE(Watch());
    desk.StartProcess(0x950, kStarted);
    desk.EndProcess(kStarted);
    events().Advance(2 * HideRulesEngine::kLaunchCheckMs);
    EXPECT_EQ(engine.LaunchCount(), 1u);  // one of it still runs
    EXPECT_EQ(desk.groupsHeld, 1);
    desk.EndProcess(0x950);
    events().Advance(HideRulesEngine::kLaunchCheckMs);
    EXPECT_EQ(told, std::vector<WinHandle>{0});
    ExpectNoWatch();
}

TEST_F(LaunchWatchTest, ALaunchersConsoleThatClosesIsNotTheFirstWindowOneThatStaysIs) {
    // cmd /c start notepad: cmd's console shows, cmd starts Notepad and ends, the console
    // closes, Notepad's window comes.
    ASSERT_TRUE(Watch());
    const WinHandle console =
        AddOf(kStarted, u"C:\\windows\\system32\\cmd.exe", true, u"ConsoleWindowClass");
    events().sink->WindowCreated(console);
    events().sink->WindowShown(console);
    events().Advance(800);
    EXPECT_TRUE(Visible(console));
    desk.StartProcess(0x950, kStarted);
    desk.EndProcess(kStarted);
    desk.Destroy(console);
    events().Advance(400);
    const WinHandle notepad = AddOf(0x950, u"Untitled - Notepad");
    events().sink->WindowCreated(notepad);
    events().Advance(50);
    EXPECT_FALSE(Visible(notepad));
    EXPECT_EQ(told, std::vector<WinHandle>{notepad});

    // A console program that goes on: its console is its window.
    told.clear();
    ASSERT_TRUE(Watch(false, 0x960));
    const WinHandle shell =
        AddOf(0x960, u"C:\\windows\\system32\\cmd.exe", true, u"ConsoleWindowClass");
    events().sink->WindowCreated(shell);
    events().Advance(HideRulesEngine::kConsoleSettleMs - 100);
    EXPECT_TRUE(Visible(shell));
    events().Advance(500);
    EXPECT_FALSE(Visible(shell));
    EXPECT_EQ(told, std::vector<WinHandle>{shell});
}

TEST_F(LaunchWatchTest, TheCommandsWayBeatsARulesAndTheRulesWatchStays) {
    engine.SetRules({notepad});
    ASSERT_TRUE(Watch(true));
    const WinHandle w = AddNotepad(u"Fresh - Notepad");
    desk.Get(w).processId = kStarted;
    events().sink->WindowShown(w);
    EXPECT_EQ(told, std::vector<WinHandle>{w});
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
    EXPECT_TRUE(engine.Handled(0, w));  // the rule does not act on it again
    EXPECT_EQ(engine.LaunchCount(), 0u);
    EXPECT_EQ(events().sink, &engine);
}

TEST_F(LaunchWatchTest, NothingWithinThirtySecondsEndsTheWatchAndOnlyListedWindowsCount) {
    ASSERT_TRUE(Watch());
    const WinHandle owned = AddOf(kStarted, u"Owned");
    desk.Get(owned).owner = 0x123;
    events().sink->WindowCreated(owned);
    const WinHandle untitled = AddOf(kStarted, u"");
    events().sink->WindowShown(untitled);
    events().Advance(HideRulesEngine::kLaunchWatchMs - 1);
    EXPECT_EQ(engine.LaunchCount(), 1u);
    EXPECT_TRUE(events().timer.has_value());
    events().Advance(1);
    ExpectNoWatch();
    EXPECT_TRUE(told.empty());  // the command says so itself
    EXPECT_TRUE(Visible(owned));
    EXPECT_TRUE(Visible(untitled));
}

TEST_F(LaunchWatchTest, NoWatchIsDroppedWhileItsCommandWaitsOneBeyondTheBoundIsRefused) {
    const std::size_t n = HideRulesEngine::kMaxLaunches;
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_TRUE(Watch(false, 0x1000 + i));
    EXPECT_FALSE(Watch(false, 0x2000));
    EXPECT_EQ(engine.LaunchCount(), n);
    EXPECT_EQ(desk.groupsHeld, static_cast<int>(n));
    EXPECT_FALSE(engine.WatchLaunch(nullptr, command, false, nullptr));
    // Every waiting command's window is still taken.
    for (std::uint32_t i = 0; i < n; ++i) {
        const WinHandle w = AddOf(0x1000 + i, u"Program");
        events().sink->WindowShown(w);
        EXPECT_FALSE(Visible(w)) << i;
    }
    EXPECT_EQ(told.size(), n);

    // Watches whose command has gone make room for a new one at once.
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_TRUE(Watch(false, 0x3000 + i));
    desk.Destroy(command);
    command = AddOf(kCommandProcess, u"", false);
    EXPECT_TRUE(Watch(false, 0x4000));
    EXPECT_EQ(engine.LaunchCount(), 1u);
    EXPECT_EQ(desk.groupsHeld, 1);
}

}  // namespace
}  // namespace oxm::test

namespace oxm::test {
namespace {

// Rules that act on a minimise or a click on the close button, and a rule's own key.
class WhenRulesTest : public HideRulesTest {
  protected:
    static constexpr char16_t kPath[] = u"C:\\windows\\system32\\notepad.exe";
    HideRule Rule(std::uint32_t when, std::uint32_t action = kRuleHideToTray,
                  const Text& program = u"notepad.exe") {
        return HideRule{program, u"", action, when, 0};
    }
};

TEST_F(WhenRulesTest, OnlyAppearanceRulesActAsWindowsAppearAndEachWatchRunsOnlyForItsRules) {
    const WinHandle open = AddNotepad();
    engine.SetRules({Rule(kWhenClosed)});
    EXPECT_EQ(events().installs, 0) << "a close rule needs no window events";
    EXPECT_TRUE(engine.ClickRules());
    engine.SetRules({Rule(kWhenMinimized), Rule(kWhenClosed)});
    EXPECT_TRUE(Visible(open)) << "neither acts on a window that is open";
    EXPECT_TRUE(events().minimizeWatched);
    const WinHandle w = CreateNotepad();
    ShowUp(w);
    events().Advance(3000);
    EXPECT_TRUE(Visible(w)) << "nor on one that appears";
    EXPECT_FALSE(events().timer.has_value()) << "no looks at new windows for them";
    engine.SetRules({notepad});
    EXPECT_FALSE(events().minimizeWatched);
    EXPECT_FALSE(engine.ClickRules()) << "no hook for rules that act as windows appear";
    EXPECT_FALSE(Visible(open));
    engine.SetRules({});
    EXPECT_EQ(events().sink, nullptr);
}

// The minimise event (Windows; Wine does not send it for other programs' windows): hidden
// at once, and shown again it comes back in its normal state, not minimised.
TEST_F(WhenRulesTest, AMinimisedWindowIsHiddenAndComesBackRestored) {
    engine.SetRules({notepad, Rule(kWhenMinimized)});
    const WinHandle w = AddNotepad(u"Notes");
    const WinHandle other = desk.AddApp(u"Report - Writer");
    // The first rule acts as windows appear; shown again, the minimise rule still acts.
    ShowHiddenWindow(w, true);
    desk.Get(w).placement.showCmd = SW_SHOWMINIMIZED_;
    events().Minimize(other);
    events().Minimize(w);
    EXPECT_TRUE(Visible(other));
    EXPECT_FALSE(Visible(w));
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
    RestoreWindowFromTray(w, kOwner);
    EXPECT_TRUE(Visible(w));
    EXPECT_EQ(desk.Get(w).placement.showCmd, SW_SHOWNORMAL_);
}

// The hook asks on its own thread whether a rule names the window under the button; the hide
// itself comes back to the window thread, which asks again.
TEST_F(WhenRulesTest, ButtonClicksAreAskedOnTheHookAndActedOnByTheWindowThread) {
    engine.SetRules(
        {Rule(kWhenClosed, kRuleHide), {u"", u"Mail", kRuleHideToTray, kWhenMinimized}});
    const ClickRuleTest names = engine.ClickRules();
    const WinHandle w = AddNotepad(u"Mail - Notepad");
    const WinHandle other = desk.AddApp(u"Report - Writer");
    struct Case {
        WinHandle window;
        std::uint32_t when;
        bool named;
    } cases[] = {{w, kWhenClosed, true},
                 {w, kWhenMinimized, true},
                 {other, kWhenClosed, false},
                 {other, kWhenMinimized, false},
                 {w, kWhenAppears, false}};
    for (const Case& c : cases) EXPECT_EQ(names(c.window, c.when), c.named) << c.window << c.when;

    engine.ButtonClicked(other, kWhenClosed);
    engine.ButtonClicked(kOwner, kWhenClosed);
    EXPECT_TRUE(Visible(other));
    engine.ButtonClicked(w, kWhenClosed);
    EXPECT_FALSE(Visible(w));
    EXPECT_FALSE(fp.notifyIcons.Has(kOwner, w)) << "the close rule hides without an icon";
    ShowHiddenWindow(w, true);
    // The rules changed between the click and its message: the new ones decide.
    engine.SetRules({Rule(kWhenClosed, kRuleHide, u"writer.exe")});
    engine.ButtonClicked(w, kWhenClosed);
    EXPECT_TRUE(Visible(w));
}

// The rule's key goes through the four cases in turn: nothing open starts the program, the
// started window is brought up, in front it is hidden, hidden it is shown again.
TEST_F(WhenRulesTest, ARulesKeyTogglesItsProgramThroughTheFourCases) {
    desk.AddApp(u"Other");
    engine.SetRules({Rule(kWhenAppears, kRuleHideToTray, kPath), Rule(kWhenClosed, kRuleHide)});
    // An appearance rule with nothing open yet; the bare name of the second starts nothing.
    EXPECT_FALSE(engine.ToggleProgram(1));
    EXPECT_TRUE(desk.started.empty());
    EXPECT_TRUE(engine.ToggleProgram(0));
    EXPECT_EQ(desk.started, std::vector<Text>{kPath});

    engine.SetRules({Rule(kWhenClosed, kRuleHideToTray, kPath)});
    const WinHandle older = AddNotepad(u"Older");
    const WinHandle w = AddNotepad();
    desk.foreground = 0;
    EXPECT_TRUE(engine.ToggleProgram(0));
    EXPECT_EQ(desk.foreground, w) << "visible, not in front: brought to the front";
    EXPECT_TRUE(engine.ToggleProgram(0));
    EXPECT_FALSE(Visible(w)) << "in front: hidden by the rule's action";
    EXPECT_TRUE(fp.notifyIcons.Has(kOwner, w));
    desk.SetForegroundWindow(older);
    HideWindow(older, true);
    HideWindow(desk.AddApp(u"Not notepad"), true);
    EXPECT_TRUE(engine.ToggleProgram(0));
    EXPECT_TRUE(Visible(older)) << "the newest of its hidden windows comes first";
    EXPECT_EQ(desk.foreground, older);
    // A window of it still hidden comes before the one in front.
    EXPECT_TRUE(engine.ToggleProgram(0));
    EXPECT_TRUE(Visible(w));
    EXPECT_FALSE(fp.notifyIcons.Has(kOwner, w)) << "its icon goes as it is shown";
    EXPECT_EQ(desk.foreground, w);
    EXPECT_TRUE(engine.ToggleProgram(0));
    EXPECT_FALSE(Visible(w)) << "in front again: hidden again";
    EXPECT_TRUE(Visible(older));
    EXPECT_EQ(desk.started.size(), 1u) << "nothing started while a window of it is there";

    engine.SetRules({Rule(kWhenAppears, kRuleHide, u"\\\\server\\tools\\app.exe")});
    desk.startSucceeds = false;
    EXPECT_FALSE(engine.ToggleProgram(0)) << "a program that cannot start";
    EXPECT_EQ(desk.started.back(), u"\\\\server\\tools\\app.exe");
    EXPECT_FALSE(engine.ToggleProgram(5));
}

}  // namespace
}  // namespace oxm::test
