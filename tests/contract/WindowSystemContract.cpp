// The window-system operations as the logic relies on them. The same cases run against the
// simulated desktop natively and against real windows under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "contract/ContractEnv.h"
#include "platform/Error.h"
#include "support/TestText.h"

namespace oxm::contract {
namespace {

using Clock = std::chrono::steady_clock;
// A call that must not wait on a stuck thread returns well within this.
constexpr auto kNoWaitBound = std::chrono::seconds(2);

// Each case gets a fresh environment from MakeContractEnv, either the fake or the Win32 one,
// whichever this build links. The members are initialised in declaration order: env must come
// first, because sys and the interface references are read through it.
class WindowSystemContract : public ::testing::Test {
  protected:
    std::unique_ptr<ContractEnv> env = MakeContractEnv();
    Platform& sys = env->platform();
    IWindowInspector& inspect = *sys.inspector;
    IWindowPlacer& placer = *sys.placer;
    IWindowEnumerator& enumerator = *sys.enumerator;

    WinHandle Create(const WindowSpec& s) { return env->CreateTopLevel(s); }
    // A failed read is recorded as a test failure, but the case goes on with a default-constructed
    // placement.
    WindowPlacement Placement(WinHandle w) {
        WindowPlacement wp;
        EXPECT_TRUE(placer.GetWindowPlacement(w, wp));
        return wp;
    }
    // The callback returns true every time, so the vector holds every top-level window in the
    // order the enumerator visits them; the cases below treat that order as z-order.
    std::vector<WinHandle> Enumerated() {
        std::vector<WinHandle> all;
        enumerator.EnumWindows([&](WinHandle h) {
            all.push_back(h);
            return true;
        });
        return all;
    }
};

using oxm::test::Narrow;

// Only the title is set; every other field keeps the WindowSpec default.
WindowSpec Titled(Text title) {
    WindowSpec s;
    s.title = std::move(title);
    return s;
}

TEST_F(WindowSystemContract, ReadsOwnerVisibilityTitleAndClass) {
    WinHandle app = Create(Titled(u"Ordinary app"));
    struct Case {
        const char* what;
        WindowSpec want;
        bool ownedByApp;
        bool visible;
        Text title;
        Text className;
    };
    WindowSpec dialog = Titled(u"Dialog");
    dialog.className = u"OxmContractDialog";
    WindowSpec untitled = Titled(u"");
    WindowSpec progman = Titled(u"Program Manager");
    WindowSpec trayLike = Titled(u"Anything");
    trayLike.className = u"OxmContractTrayLike";
    WindowSpec hidden = Titled(u"Hidden");
    hidden.visible = false;
    WindowSpec minimised = Titled(u"Minimised");
    minimised.show = SW_SHOWMINIMIZED_;
    // 300 characters with a 'y' at index 253, the last one a 254-character cut keeps. A cut at 253
    // would lose the 'y', and a cut at 255 would add an 'x' after it.
    Text longTitle(300, u'x');
    longTitle[253] = u'y';
    // The last character lies outside the Basic Multilingual Plane, so it takes a surrogate pair;
    // the title has to come back unit for unit.
    Text international = u"\u03A9mega \u2014 \u6771\u4EAC \U0001F600";
    Case cases[] = {
        {"owned dialog",
         [&] {
             dialog.owner = app;
             return dialog;
         }(),
         true, true, u"Dialog", u"OxmContractDialog"},
        {"untitled", untitled, false, true, u"", u"OxmContractWindow"},
        {"desktop title", progman, false, true, u"Program Manager", u"OxmContractWindow"},
        {"own class", trayLike, false, true, u"Anything", u"OxmContractTrayLike"},
        {"hidden", hidden, false, false, u"Hidden", u"OxmContractWindow"},
        {"minimised counts as visible", minimised, false, true, u"Minimised", u"OxmContractWindow"},
        {"long title cut at 254", Titled(longTitle), false, true, longTitle.substr(0, 254),
         u"OxmContractWindow"},
        {"UTF-16 title", Titled(international), false, true, international, u"OxmContractWindow"},
    };
    // The simulated desktop has no class of its own: compare the class only where it was named.
    bool ordinaryClassIsReal = inspect.ClassNameOf(app) == u"OxmContractWindow";
    // Every case creates its own window, so one case's state cannot leak into the next.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        WinHandle w = Create(c.want);
        EXPECT_TRUE(inspect.IsWindow(w));
        EXPECT_EQ(inspect.IsWindowVisible(w), c.visible);
        // Only the owned dialog expects app as its owner; every other window must report 0.
        EXPECT_EQ(inspect.GetOwner(w), c.ownedByApp ? app : 0u);
        EXPECT_EQ(inspect.WindowText(w), c.title);
        // The class is compared when the case names one, or when the environment gives ordinary
        // windows the real plain class.
        if (!c.want.className.empty() || ordinaryClassIsReal) {
            EXPECT_EQ(inspect.ClassNameOf(w), c.className);
        }
    }
    // The owner app itself is unowned and shown, so the per-case checks did not change it.
    EXPECT_EQ(inspect.GetOwner(app), 0u);
    EXPECT_TRUE(inspect.IsWindowVisible(app));
}

TEST_F(WindowSystemContract, WholeTitleIsReadHoweverLong) {
    // Around the lengths at which a growing buffer would cut it.
    for (std::size_t length : {0u, 254u, 255u, 1022u, 1023u, 1024u, 2047u, 70000u}) {
        Text title(length, u'x');
        // The last character is non-ASCII, so a cut that drops it, or a narrowing that mangles it,
        // makes the comparison fail. Length 0 stays empty.
        if (length > 0) title.back() = u'\u6771';
        const WinHandle w = Create(Titled(title));
        EXPECT_EQ(inspect.WholeWindowText(w), title) << length;
        // WindowText stops at 254 characters and WholeWindowText does not; for lengths up to 254
        // the two agree.
        EXPECT_EQ(inspect.WindowText(w), title.substr(0, 254)) << length;
        env->Destroy(w);
        // Once the window is gone, the whole text reads as empty rather than as its old value.
        EXPECT_EQ(inspect.WholeWindowText(w), u"") << length;
    }
}

TEST_F(WindowSystemContract, DestroyedWindowReadsAsNothing) {
    WinHandle w = Create(Titled(u"Short-lived"));
    env->Destroy(w);
    EXPECT_FALSE(inspect.IsWindow(w));
    EXPECT_FALSE(inspect.IsWindowVisible(w));
    EXPECT_EQ(inspect.GetOwner(w), 0u);
    EXPECT_EQ(inspect.WindowText(w), u"");
    // A destroyed window also reads as not hung.
    EXPECT_FALSE(inspect.IsHung(w));
    // answered starts as true, so the check below shows that the call itself clears it for a
    // window that no longer exists.
    bool answered = true;
    EXPECT_EQ(inspect.QueryIconMessage(w, 2, answered), 0u);
    EXPECT_FALSE(answered);
    WindowPlacement wp;
    EXPECT_FALSE(placer.GetWindowPlacement(w, wp));
    // wp is still default-constructed here, because the read above failed.
    EXPECT_EQ(placer.SetWindowPlacement(w, wp), Placed::Failed);
    // Handle 0 is never a window.
    EXPECT_FALSE(inspect.IsWindow(0));
    EXPECT_FALSE(inspect.IsCloaked(w)) << "a failed question reads as not cloaked";
    EXPECT_EQ(inspect.ProgramPath(w), u"");
    EXPECT_EQ(inspect.IntegrityLevel(w), std::nullopt);
}

TEST_F(WindowSystemContract, EnumeratesEveryTopLevelWindowInZOrderUntilTold) {
    WinHandle first = Create(Titled(u"First"));
    WindowSpec hidden = Titled(u"Hidden");
    hidden.visible = false;
    WinHandle second = Create(hidden);
    WindowSpec owned = Titled(u"Owned");
    owned.owner = first;
    WinHandle third = Create(owned);

    hidden.title = u"Hidden later";
    WinHandle fourth = Create(hidden);

    auto all = Enumerated();
    // Each created window appears exactly once, including the hidden and the owned ones.
    for (WinHandle w : {first, second, third, fourth})
        EXPECT_EQ(std::count(all.begin(), all.end(), w), 1) << w;
    // Created later means nearer the top. Two hidden windows show it: a shown one may still be
    // raised by its own activation, which the window manager finishes when it likes.
    auto pos = [&](WinHandle w) { return std::find(all.begin(), all.end(), w) - all.begin(); };
    // fourth was created after second, so it must come earlier in the list.
    EXPECT_LT(pos(fourth), pos(second));

    int calls = 0;
    // ++calls reaches 2 on the second call, 2 < 2 is false, and the enumeration must stop there,
    // after exactly two calls.
    enumerator.EnumWindows([&](WinHandle) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

// A dialog's owner, the dialogs of a window (shown or not, two deep) in z-order, and which of
// them was active last.
TEST_F(WindowSystemContract, OwnedWindowsTheirRootOwnerAndTheOneActiveLast) {
    WinHandle app = Create(Titled(u"Owner app"));
    WindowSpec asked = Titled(u"Dialog");
    asked.owner = app;
    WinHandle dialog = Create(asked);
    asked = Titled(u"Dialog of the dialog");
    asked.owner = dialog;
    WinHandle sub = Create(asked);
    asked = Titled(u"Hidden dialog");
    asked.owner = app;
    asked.visible = false;
    WinHandle hidden = Create(asked);
    WinHandle stranger = Create(Titled(u"Stranger"));

    // The root owner follows the chain to its top: sub is owned by dialog, which is owned by app.
    // An unowned window is its own root.
    const std::pair<WinHandle, WinHandle> roots[] = {
        {app, app}, {dialog, app}, {sub, app}, {hidden, app}, {stranger, stranger}};
    for (const auto& [w, root] : roots) EXPECT_EQ(inspect.GetRootOwner(w), root) << w;

    // The expected order is taken from the full enumeration. OwnedWindows(app) therefore has to
    // include the grandchild and the hidden dialog, and keep z-order.
    std::vector<WinHandle> inZOrder;
    for (WinHandle w : Enumerated())
        if (w == dialog || w == sub || w == hidden) inZOrder.push_back(w);
    EXPECT_EQ(inZOrder.size(), 3u);
    EXPECT_EQ(enumerator.OwnedWindows(app), inZOrder);
    // The dialog owns only sub; ownership is read one level down from dialog.
    EXPECT_EQ(enumerator.OwnedWindows(dialog), std::vector<WinHandle>{sub});
    EXPECT_TRUE(enumerator.OwnedWindows(stranger).empty());

    // A window with no popups of its own answers itself.
    EXPECT_EQ(inspect.GetLastActivePopup(stranger), stranger);
    // The last active popup follows the foreground, down to the grandchild. It goes back to app
    // once app is in front again.
    env->MakeForeground(dialog);
    EXPECT_EQ(inspect.GetLastActivePopup(app), dialog);
    env->MakeForeground(sub);
    EXPECT_EQ(inspect.GetLastActivePopup(app), sub);
    env->MakeForeground(app);
    EXPECT_EQ(inspect.GetLastActivePopup(app), app);

    // Once destroyed, sub has no root, and the dialog no longer lists it.
    env->Destroy(sub);
    EXPECT_EQ(inspect.GetRootOwner(sub), 0u);
    EXPECT_EQ(enumerator.OwnedWindows(dialog), std::vector<WinHandle>{});
}

TEST_F(WindowSystemContract, ExceptionInCallbackStopsEnumerationAndReachesCaller) {
    Create(Titled(u"One"));
    Create(Titled(u"Two"));
    int calls = 0;
    // The callback throws on its first call. EnumWindows must stop there and let AppError reach
    // this caller, so calls stays at 1.
    EXPECT_THROW(enumerator.EnumWindows([&](WinHandle) -> bool {
        ++calls;
        throw AppError(u"boom");
    }),
                 AppError);
    EXPECT_EQ(calls, 1);
    // The enumerator is usable again afterwards.
    EXPECT_GE(Enumerated().size(), 2u);
}

TEST_F(WindowSystemContract, FindsFirstWindowOfClassShownOrNot) {
    WindowSpec s = Titled(u"Bar");
    s.className = u"OxmContractFindMe";
    s.visible = false;
    WinHandle older = Create(s);
    // Only one window of the class exists yet, and it is hidden; hidden windows are still found.
    EXPECT_EQ(enumerator.FindByClass(u"OxmContractFindMe"), older);
    WindowSpec owned = s;
    owned.owner = Create(Titled(u"Owner"));
    WinHandle newer = Create(owned);
    // The newer window is owned and hidden. Being created later puts it nearer the top, so it is
    // the one found first.
    EXPECT_EQ(enumerator.FindByClass(u"OxmContractFindMe"), newer);
    // An unknown class yields 0, not an error.
    EXPECT_EQ(enumerator.FindByClass(u"OxmContractNoSuchClass"), 0u);
}

// The rules compare with every taskbar window, found once per pass: all windows of a class,
// as FindWindowExW walks them, the first being the one FindWindowW finds.
TEST_F(WindowSystemContract, FindsEveryTopLevelWindowOfClassInZOrder) {
    // Before any window of the class exists, the list is empty.
    EXPECT_TRUE(enumerator.FindAllByClass(u"OxmContractFindAll").empty());
    WindowSpec s = Titled(u"One");
    s.className = u"OxmContractFindAll";
    WinHandle older = Create(s);
    WindowSpec hidden = s;
    hidden.visible = false;
    hidden.owner = Create(Titled(u"Owner"));
    WinHandle newer = Create(hidden);
    Create(Titled(u"Other class"));
    // Newest first: the hidden, owned newer window comes before the shown older one, and the
    // other-class window is left out.
    const std::vector<WinHandle> expected = {newer, older};
    EXPECT_EQ(enumerator.FindAllByClass(u"OxmContractFindAll"), expected);
    EXPECT_EQ(enumerator.FindByClass(u"OxmContractFindAll"), newer);
    env->Destroy(newer);
    // Destroying a window drops it from the list.
    EXPECT_EQ(enumerator.FindAllByClass(u"OxmContractFindAll"), std::vector<WinHandle>{older});
}

// Wine's window manager keeps no window cloaked, and every program there has the same rights:
// these are the answers of an ordinary desktop, which the fake gives by default.
TEST_F(WindowSystemContract, OrdinaryWindowsAreNotCloakedNorOfHigherRights) {
    WindowSpec hidden = Titled(u"Hidden");
    hidden.visible = false;
    WindowSpec minimised = Titled(u"Minimised");
    minimised.show = SW_SHOWMINIMIZED_;
    // The test's own level may be unknown. A window's level must then be unknown too, and known
    // whenever the own level is.
    const auto own = inspect.OwnIntegrityLevel();
    for (const WindowSpec& s : {Titled(u"Shown"), hidden, minimised}) {
        SCOPED_TRACE(Narrow(s.title));
        WinHandle w = Create(s);
        EXPECT_FALSE(inspect.IsCloaked(w));
        const auto level = inspect.IntegrityLevel(w);
        EXPECT_EQ(level.has_value(), own.has_value());
        if (level && own) {
            // A window made by this process is never rated above the process itself.
            EXPECT_LE(*level, *own);
        }
    }
}

TEST_F(WindowSystemContract, ProgramOfAWindowAndTheChildItHosts) {
    WinHandle a = Create(Titled(u"Frame"));
    WinHandle b = Create(Titled(u"Another"));
    const Text program = inspect.ProgramPath(a);
    EXPECT_FALSE(program.empty());
    EXPECT_EQ(inspect.ProgramPath(b), program) << "one process, one program";

    // The lookup returns 0 before the child exists.
    EXPECT_EQ(inspect.FindChildWindow(a, u"OxmContractCore"), 0u);
    WinHandle core = env->CreateChild(a, u"OxmContractCore");
    EXPECT_EQ(inspect.FindChildWindow(a, u"OxmContractCore"), core);
    // The search is per parent: b has no such child, even though one exists under a.
    EXPECT_EQ(inspect.FindChildWindow(b, u"OxmContractCore"), 0u);
    // A child window reports the same program as its parent.
    EXPECT_EQ(inspect.ProgramPath(core), program);

    // A file that does not exist yields icon 0.
    EXPECT_EQ(sys.fileIcons->LoadSmallIcon(u"C:\\no\\such\\program.exe"), 0u);
}

TEST_F(WindowSystemContract, PlacementReportsStateAndNormalRectangle) {
    struct Case {
        std::uint32_t show;
        bool visible;
    };
    for (Case c :
         {Case{SW_SHOWNORMAL_, true}, Case{SW_SHOWMINIMIZED_, true}, Case{SW_SHOWMAXIMIZED_, true},
          Case{SW_SHOWNORMAL_, false}, Case{SW_SHOWMAXIMIZED_, false}}) {
        // The cases include hidden normal and hidden maximised windows, so the state must survive
        // hiding.
        SCOPED_TRACE(testing::Message() << "show " << c.show << " visible " << c.visible);
        WindowSpec s = Titled(u"Placed");
        s.show = c.show;
        s.visible = c.visible;
        // The same normal rectangle is used for every case, whatever the show state.
        s.normal = {70, 80, 470, 380};
        WinHandle w = Create(s);
        WindowPlacement wp = Placement(w);
        // A hidden window reports the state it would be shown in, never SW_HIDE.
        EXPECT_EQ(wp.showCmd, c.show);
        EXPECT_EQ(wp.normalPosition, s.normal);
    }
}

// Hiding through the placement keeps the state; showing normally restores the normal rectangle.
TEST_F(WindowSystemContract, PlacementRoundTripHidesAndRestores) {
    for (std::uint32_t state : {SW_SHOWMAXIMIZED_, SW_SHOWMINIMIZED_, SW_SHOWNORMAL_}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        WindowSpec s = Titled(u"Round trip");
        s.show = state;
        s.normal = {100, 90, 500, 400};
        WinHandle w = Create(s);

        WindowPlacement wp = Placement(w);
        // Hiding goes through SetWindowPlacement, with SW_HIDE as the command.
        wp.showCmd = SW_HIDE_;
        EXPECT_EQ(placer.SetWindowPlacement(w, wp), Placed::Done);
        // Pump lets the change take effect before visibility is read.
        env->Pump();
        EXPECT_FALSE(inspect.IsWindowVisible(w));
        WindowPlacement hidden = Placement(w);
        // While hidden, the placement still reports the state the window was in. A maximised
        // window, for example, reads SW_SHOWMAXIMIZED_, not SW_HIDE.
        EXPECT_EQ(hidden.showCmd, state);
        EXPECT_EQ(hidden.normalPosition, s.normal);

        // The placement read while hidden is reused, so its normal rectangle is the one restored.
        hidden.showCmd = SW_SHOWNORMAL_;
        EXPECT_EQ(placer.SetWindowPlacement(w, hidden), Placed::Done);
        env->Pump();
        EXPECT_TRUE(inspect.IsWindowVisible(w));
        WindowPlacement shown = Placement(w);
        EXPECT_EQ(shown.showCmd, SW_SHOWNORMAL_);
        EXPECT_EQ(shown.normalPosition, s.normal);
    }
}

TEST_F(WindowSystemContract, IconsOfWindowAndClass) {
    WindowSpec s = Titled(u"With icons");
    s.smallIcon = env->MakeIcon();
    s.bigIcon = env->MakeIcon();
    s.classSmallIcon = env->MakeIcon();
    s.classIcon = env->MakeIcon();
    WinHandle w = Create(s);
    struct Case {
        int kind;
        IconHandle expected;
    };
    // Kinds 2 and 0 must both answer the small icon, and kind 1 the big one.
    for (Case c : {Case{2, s.smallIcon}, Case{0, s.smallIcon}, Case{1, s.bigIcon}}) {
        bool answered = false;
        EXPECT_EQ(inspect.QueryIconMessage(w, c.kind, answered), c.expected) << c.kind;
        EXPECT_TRUE(answered);
    }
    // true asks for the class's small icon, false for its large one.
    EXPECT_EQ(inspect.GetClassIcon(w, true), s.classSmallIcon);
    EXPECT_EQ(inspect.GetClassIcon(w, false), s.classIcon);

    // A responsive window without icons still answers, with 0. A destroyed window does not answer
    // at all.
    WinHandle bare = Create(Titled(u"No icons"));
    for (int kind : {2, 0, 1}) {
        bool answered = false;
        EXPECT_EQ(inspect.QueryIconMessage(bare, kind, answered), 0u) << kind;
        EXPECT_TRUE(answered);
    }
    EXPECT_EQ(inspect.GetClassIcon(bare, true), 0u);
    EXPECT_EQ(inspect.GetClassIcon(bare, false), 0u);
}

// Nothing waits on a window whose thread does not read its messages; what was posted to it
// runs once the thread wakes.
TEST_F(WindowSystemContract, StuckWindowNeverBlocksTheCaller) {
    WindowSpec s = Titled(u"Not responding");
    s.smallIcon = env->MakeIcon();
    WinHandle w = env->CreateBlockedWindow(s);
    WinHandle fine = Create(Titled(u"Responding"));
    // A window whose thread reads its messages is not hung.
    EXPECT_FALSE(inspect.IsHung(fine));

    auto start = Clock::now();
    bool answered = true;
    // The icon query to the stuck window gives up instead of waiting: it returns 0, clears
    // answered, and comes back within kNoWaitBound.
    EXPECT_EQ(inspect.QueryIconMessage(w, 2, answered), 0u);
    EXPECT_FALSE(answered);
    EXPECT_LT(Clock::now() - start, kNoWaitBound);

    start = Clock::now();
    // Detecting the hang must not itself wait on the stuck thread.
    EXPECT_TRUE(inspect.IsHung(w));
    EXPECT_LT(Clock::now() - start, kNoWaitBound);

    start = Clock::now();
    // Text and visibility are read without the window's thread, so they come back while it is
    // stuck.
    EXPECT_EQ(inspect.WindowText(w), u"Not responding");
    EXPECT_TRUE(inspect.IsWindowVisible(w));
    // ShowWindowAsync only queues the request and reports success at once. The window stays
    // visible until its thread runs.
    EXPECT_TRUE(placer.ShowWindowAsync(w, SW_HIDE_));
    EXPECT_LT(Clock::now() - start, kNoWaitBound);
    EXPECT_TRUE(inspect.IsWindowVisible(w));

    // After release, the queued hide takes effect, the window stops counting as hung, and the icon
    // query is answered with the set icon.
    env->Unblock(w);
    EXPECT_TRUE(WaitFor(*env, [&] { return !inspect.IsWindowVisible(w); }));
    EXPECT_TRUE(WaitFor(*env, [&] { return !inspect.IsHung(w); }));
    EXPECT_EQ(inspect.QueryIconMessage(w, 2, answered), s.smallIcon);
    EXPECT_TRUE(answered);
}

TEST_F(WindowSystemContract, ForegroundWindowAndWorkArea) {
    WinHandle w = Create(Titled(u"Front"));
    WinHandle other = Create(Titled(u"Other"));
    env->MakeForeground(w);
    // MakeForeground may take effect later, so the check repeats through WaitFor.
    EXPECT_TRUE(WaitFor(*env, [&] { return sys.foreground->GetForegroundWindow() == w; }));
    // The foreground is ours, so it may be handed on.
    EXPECT_TRUE(sys.foreground->SetForegroundWindow(other));
    EXPECT_TRUE(WaitFor(*env, [&] { return sys.foreground->GetForegroundWindow() == other; }));
    // The work area must have positive width and height.
    Rect r = sys.workArea->GetWorkArea();
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
}

TEST_F(WindowSystemContract, ProgramPathNamesTheOwningProgramsFile) {
    WinHandle w = Create(Titled(u"Whose"));
    const Text path = inspect.ProgramPath(w);
    ASSERT_FALSE(path.empty());
    const Text name = env->ProgramFileName();
    // ASSERT rather than EXPECT, because the substr below would otherwise start before the path.
    ASSERT_GE(path.size(), name.size());
    // Case aside: the system may spell the folder or the name in its own case.
    auto lower = [](Text t) {
        // Only A to Z are folded; every other character compares as it is.
        for (char16_t& c : t)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return t;
    };
    // The path must end with the program's file name, e.g. "…\\fake.exe" on the fake side.
    EXPECT_EQ(lower(path.substr(path.size() - name.size())), lower(name));
    // Handle 0 gives an empty path.
    EXPECT_TRUE(inspect.ProgramPath(0).empty());
}

}  // namespace
}  // namespace oxm::contract
