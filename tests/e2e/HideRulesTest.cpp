// Rules stored in the registry hide a program's windows as they appear.
#include <string>

#include "e2e/E2ETest.h"

namespace e2e {
namespace {

constexpr wchar_t kRule1[] = L"Software\\Qualdrex\\oxmere\\Rules\\1";

void StoreRule(const wchar_t* program, DWORD action) {
    WriteValue(kRule1, L"Program", REG_SZ, program, static_cast<DWORD>((wcslen(program) + 1) * sizeof(wchar_t)));
    WriteValue(kRule1, L"Title", REG_SZ, L"", sizeof(wchar_t));
    WriteValue(kRule1, L"Action", REG_DWORD, &action, sizeof(action));
}

class HideRules : public E2E {
protected:
    // Starts Notepad and answers its main window as soon as it exists, shown or not yet.
    HWND StartNotepad() {
        notepad_ = Launch(L"C:\\windows\\notepad.exe", L"");
        if (!notepad_.process) return nullptr;
        HWND window = nullptr;
        WaitFor([&] { return (window = FirstTopWindow(notepad_.pid, L"Notepad")) != nullptr; }, kStartWaitMs);
        return window;
    }
    void TearDown() override {
        if (notepad_.process) {
            for (HWND w : TopWindows(notepad_.pid, L"Notepad")) PostMessageW(w, WM_CLOSE, 0, 0);
            if (!WaitExit(notepad_.process)) TerminateProcess(notepad_.process, 1);
            WaitExit(notepad_.process);
            CloseHandle(notepad_.process);
        }
        E2E::TearDown();
    }
    // Oxmere marks a window it hides before it hides it.
    bool HiddenByOxmere(HWND w) const {
        return !IsWindowVisible(w) &&
               reinterpret_cast<DWORD_PTR>(GetPropW(w, L"Oxmere.HiddenBy.Process")) == app.Pid();
    }
    Launched notepad_;
};

TEST_F(HideRules, ARuleForNotepadHidesANewNotepadWithinTwoSeconds) {
    StoreRule(L"notepad.exe", 0);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    // Found as soon as it exists, so the two seconds count from no later than its creation.
    EXPECT_TRUE(WaitFor([&] { return HiddenByOxmere(window); }, 2000));
    EXPECT_FALSE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 300));
    EXPECT_FALSE(NotifyIconExists(app.Main(), static_cast<UINT>(reinterpret_cast<UINT_PTR>(window))));
}

TEST_F(HideRules, HideToTrayGivesTheWindowItsIconAndShownAgainItStays) {
    StoreRule(L"C:\\Windows\\NOTEPAD.EXE", 1);  // folder and case do not count
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(window));
    ASSERT_TRUE(WaitFor([&] { return HiddenByOxmere(window) && NotifyIconExists(app.Main(), id); }, 2000));
    // The user takes it back through its icon: the rule has had its turn for this window.
    PostMessageW(app.Main(), kWindowTrayIcon, id, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_FALSE(WaitFor([&] { return !IsWindowVisible(window); }, 2500));
}

TEST_F(HideRules, AWindowOpenAtStartIsHiddenAndBadRulesAreSkipped) {
    HWND window = StartNotepad();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, kStartWaitMs));
    const DWORD outOfRange = 7;
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Program", REG_SZ, L"notepad.exe", 24);
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Action", REG_DWORD, &outOfRange, 4);
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\2", L"Title", REG_SZ, L"Notepad", 16);
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    EXPECT_TRUE(WaitFor([&] { return HiddenByOxmere(window); }));
    EXPECT_EQ(ReadValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Action")->data,
              (std::vector<BYTE>{7, 0, 0, 0}));
    // The skipped rule is named in the status bar.
    HWND status = nullptr;
    PostMessageW(app.AppWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] {
        auto bars = Descendants(app.Main(), L"msctls_statusbar32");
        status = bars.empty() ? nullptr : bars.front();
        return status != nullptr;
    }));
    EXPECT_TRUE(WaitFor([&] { return WindowText(status) == L"Rule 1 skipped: bad stored data"; }))
        << "status bar: " << std::string(WindowText(status).begin(), WindowText(status).end());
}

}  // namespace
}  // namespace e2e
