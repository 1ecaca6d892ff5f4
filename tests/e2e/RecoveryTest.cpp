// Windows hidden by an instance that did not end through the exit command are taken back by
// the next start; a clean exit that leaves them hidden leaves nothing to take back.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/E2ETest.h"
#include "support/TestThread.h"

namespace e2e {
namespace {

class Recovery : public E2E {
  protected:
    void SetUp() override {
        E2E::SetUp();
        for (const wchar_t* title :
             {L"E2E recovered one", L"E2E recovered two", L"E2E recovered three"})
            targets.push_back(std::make_unique<TestWindow>(
                title, 100 + 60 * static_cast<int>(targets.size()), 100));
    }

    void Start() { StartOxmere(L"/startMin", Oxmere::Until::TrayIcon); }

    static ::testing::AssertionResult HideWithKey(HWND w) {
        if (!BringToForeground(w))
            return ::testing::AssertionFailure() << "window not in the foreground";
        PressKey(VK_F4);
        if (!WaitFor([&] { return !IsWindowVisible(w); }))
            return ::testing::AssertionFailure() << "window still visible after F4";
        return ::testing::AssertionSuccess();
    }

    void HideAllTargets() {
        for (auto& t : targets) ASSERT_TRUE(HideWithKey(t->Hwnd()));
    }

    HWND OpenMenu() {
        PressKey(VK_F2);
        HWND menu = nullptr;
        WaitFor([&] { return (menu = FindPopupMenu(app.Pid())) != nullptr; });
        return menu;
    }

    // The window items under the hidden-windows header, sorted; nothing when this system does
    // not let another process read the menu.
    static std::optional<std::vector<std::wstring>> HiddenSection(HWND menu) {
        auto section = HiddenMenuSection(menu);
        if (section) std::sort(section->begin(), section->end());
        return section;
    }

    // From the bottom: "Exit Program", "Show Main Window", "Find Window...", then over the
    // separator the last hidden-window item.
    void ChooseLastHiddenItem() {
        for (int i = 0; i < 4; ++i) PressKey(VK_UP);
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return FindPopupMenu(app.Pid()) == nullptr; }));
    }

    int VisibleTargets() const {
        return static_cast<int>(
            std::count_if(targets.begin(), targets.end(), [](auto& t) { return t->Visible(); }));
    }

    std::vector<std::wstring> SortedTitles() const {
        std::vector<std::wstring> titles;
        for (auto& t : targets) titles.push_back(WindowText(t->Hwnd()));
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    // The next start takes the three windows back: listed as hidden, and shown from the menu.
    void ExpectTakenBackAndShownFromTheMenu() {
        Start();
        HWND menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << "F2 did not open the menu";
        if (auto hidden = HiddenSection(menu)) {
            EXPECT_EQ(*hidden, SortedTitles());
        } else {
            std::printf(
                "note: the menu of another process cannot be read here; checked by its effect\n");
        }
        ChooseLastHiddenItem();
        for (int shown = 1; shown <= 3; ++shown) {
            ASSERT_TRUE(WaitFor([&] { return VisibleTargets() == shown; }))
                << shown << " shown expected";
            if (shown < 3) {
                ASSERT_NE(OpenMenu(), nullptr);
                ChooseLastHiddenItem();
            }
        }
        // Shown, they are no longer listed as hidden.
        menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        if (auto hidden = HiddenSection(menu)) {
            EXPECT_TRUE(hidden->empty());
        }
        ASSERT_TRUE(CloseMenu(app));
    }

    std::vector<std::unique_ptr<TestWindow>> targets;
};

// A window of a program that stops answering for a while: its thread blocks on request and
// takes up its messages again when woken.
class BusyWindow {
  public:
    explicit BusyWindow(const std::wstring& title) {
        thread_ = oxm::test::TestThread([this, title] {
            {
                TestWindow w(title, 400, 300);
                hwnd_ = w.Hwnd();
                SetEvent(ready_);
                MSG msg;
                while (!quit_) {
                    if (WaitForSingleObject(busy_, 0) == WAIT_OBJECT_0)
                        WaitForSingleObject(wake_, INFINITE);
                    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                    MsgWaitForMultipleObjects(1, &busy_, FALSE, 10, QS_ALLINPUT);
                }
            }
        });
        WaitForSingleObject(ready_, INFINITE);
    }
    ~BusyWindow() {
        quit_ = true;
        SetEvent(wake_);
        thread_.Join();
        for (HANDLE h : {ready_, busy_, wake_}) CloseHandle(h);
    }
    HWND Hwnd() const { return hwnd_; }
    void Block() { SetEvent(busy_); }
    void Wake() {
        ResetEvent(busy_);
        SetEvent(wake_);
    }

  private:
    HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE busy_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HWND hwnd_ = nullptr;
    std::atomic<bool> quit_{false};
    oxm::test::TestThread thread_;
};

// A kill with windows of every kind hidden: none of them may stay hidden for good.
TEST_F(Recovery, AfterAKillExitShowsEveryWindowEvenUntitledOrWithItsHideStillPending) {
    BusyWindow busy(L"E2E busy program");
    Start();
    HideAllTargets();
    // Its program empties the title of a window while it is hidden.
    SetWindowTextW(targets[1]->Hwnd(), L"");
    // Hidden while its program is busy: the hide waits in its queue.
    ASSERT_TRUE(BringToForeground(busy.Hwnd()));
    busy.Block();
    PressKey(VK_F4);
    ASSERT_TRUE(WaitFor([&] {
        return GetPropW(busy.Hwnd(), L"Oxmere.HiddenBy.Process") != nullptr;
    })) << "the busy window was not taken";
    ASSERT_TRUE(IsWindowVisible(busy.Hwnd())) << "the hide was expected to be pending";

    app.Kill();
    Start();
    // Still looking visible, it is taken back all the same: the new instance's mark is on it.
    EXPECT_TRUE(WaitFor([&] {
        return reinterpret_cast<DWORD_PTR>(GetPropW(busy.Hwnd(), L"Oxmere.HiddenBy.Process")) ==
               app.Pid();
    })) << "the busy window was left to nobody";
    // When its program wakes, a hide still queued for it runs (Wine drops a request whose
    // sender has ended; Windows keeps it). Either way the exit below must show it.
    busy.Wake();
    WaitFor([&] { return !IsWindowVisible(busy.Hwnd()); }, 1000);

    ASSERT_EQ(app.Exit(), 0u);  // restoring on exit is on by default
    EXPECT_TRUE(WaitFor([&] { return VisibleTargets() == 3; }))
        << VisibleTargets() << " of 3 shown";
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(busy.Hwnd()) != FALSE; }))
        << "the busy window stayed hidden";
}

TEST_F(Recovery, WindowsOfAKilledInstanceAreTakenBackByTheNextStart) {
    Start();
    HideAllTargets();
    app.Kill();  // TerminateProcess: no handler of the program runs
    ASSERT_EQ(VisibleTargets(), 0);
    ExpectTakenBackAndShownFromTheMenu();
}

// The windows come back in the order they were hidden, whatever their z-order: the show-last
// key starts from the one hidden last, as it would have before the kill.
TEST_F(Recovery, AfterAKillTheShowLastKeyStartsFromTheWindowHiddenLast) {
    const wchar_t f9[] = L"F9";
    WriteValue(kSettingsKey, L"keyShowLast", REG_SZ, f9, sizeof(f9));
    Start();
    for (int i : {1, 0, 2}) ASSERT_TRUE(HideWithKey(targets[i]->Hwnd()));
    app.Kill();
    Start();
    int shown = 0;
    for (int i : {2, 0, 1}) {
        PressKey(VK_F9);
        ASSERT_TRUE(WaitFor([&] { return targets[i]->Visible(); })) << "target " << i;
        EXPECT_EQ(VisibleTargets(), ++shown);
    }
}

// A log-off that another program cancels: the program has ended, the session and its windows
// go on.
TEST_F(Recovery, WindowsLeftAtACancelledSessionEndAreTakenBackByTheNextStart) {
    Start();
    HideAllTargets();
    ASSERT_TRUE(AskToEndSession(app.Main()).has_value());
    ASSERT_EQ(app.WaitExit(), 0u);
    ASSERT_EQ(VisibleTargets(), 0);
    ExpectTakenBackAndShownFromTheMenu();
}

TEST_F(Recovery, ExitLeavingWindowsHiddenLeavesNothingForTheNextStart) {
    WriteDword(L"ExitRestoreWindow", 0);
    Start();
    HideAllTargets();
    ASSERT_EQ(app.Exit(), 0u);
    ASSERT_EQ(VisibleTargets(), 0);

    Start();
    HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    if (auto hidden = HiddenSection(menu)) {
        EXPECT_TRUE(hidden->empty());
    }
    ASSERT_TRUE(CloseMenu(app));
    // Were they listed, an exit that restores would show them.
    WriteDword(L"ExitRestoreWindow", 1);
    ASSERT_EQ(app.Exit(), 0u);
    Pump();
    EXPECT_EQ(VisibleTargets(), 0);
}

}  // namespace
}  // namespace e2e
