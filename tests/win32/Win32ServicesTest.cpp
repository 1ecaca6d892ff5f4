// Hotkeys delivered, the single-instance mutex and the shell, on the real system under Wine.
// What the notification icons, atoms and hotkey registrations answer is held to the fakes by
// the contract cases (tests/contract/ServicesContract.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Services.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

// A hidden top-level window of this thread, as the program's own owner windows are.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = UniqueHwnd(
            test::MakeScratchWindow(L"Services owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100));
        ASSERT_TRUE(window_);
        owner = FromHwnd(window_.get());
    }

    UniqueHwnd window_;
    WinHandle owner = 0;
};

TEST_F(ServicesTest, HotkeyRegistrationIsExclusiveAndDelivered) {
    Win32Hotkeys hotkeys;
    std::uint16_t atom = hotkeys.AddGlobalAtom(u"OxmServicesTestHotkey");
    ASSERT_NE(atom, 0);
    EXPECT_EQ(hotkeys.AddGlobalAtom(u"OxmServicesTestHotkey"), atom);
    EXPECT_NE(hotkeys.AddGlobalAtom(u"OxmServicesTestOtherHotkey"), atom);

    ASSERT_TRUE(hotkeys.RegisterHotKey(owner, atom, MOD_CONTROL, VK_F9));
    // Taken, whoever asks and under whatever id.
    EXPECT_FALSE(hotkeys.RegisterHotKey(owner, atom + 1, MOD_CONTROL, VK_F9));

    INPUT in[4] = {};
    WORD keys[4] = {VK_CONTROL, VK_F9, VK_F9, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    ASSERT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
    MSG hot = {};
    // No pump: the loop looks at every message itself, so the hotkey is seen, not dispatched.
    EXPECT_TRUE(test::PollUntil(
        [&] {
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_HOTKEY)
                    hot = m;
                else
                    DispatchMessageW(&m);
            }
            return hot.message == WM_HOTKEY;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(hot.hwnd, window_.get());
    EXPECT_EQ(hot.wParam, atom);
    EXPECT_EQ(LOWORD(hot.lParam), MOD_CONTROL);
    EXPECT_EQ(HIWORD(hot.lParam), VK_F9);

    EXPECT_TRUE(hotkeys.UnregisterHotKey(owner, atom));
    EXPECT_FALSE(hotkeys.UnregisterHotKey(owner, atom));
    // Free again once released.
    EXPECT_TRUE(hotkeys.RegisterHotKey(owner, atom + 1, MOD_CONTROL, VK_F9));
    EXPECT_TRUE(hotkeys.UnregisterHotKey(owner, atom + 1));
}

TEST_F(ServicesTest, MutexReportsWhetherItExistedBefore) {
    Win32SingleInstance single;
    Text name = u"OxmServicesTestMutex-" + FromW(std::to_wstring(GetCurrentProcessId()) + L"-" +
                                                 std::to_wstring(GetTickCount64()));
    EXPECT_FALSE(single.CreateMutexAlreadyExists(name));
    EXPECT_TRUE(single.CreateMutexAlreadyExists(name));
    EXPECT_FALSE(single.CreateMutexAlreadyExists(name + u"-other"));
}

TEST_F(ServicesTest, ShellReportsFailureAsThePlatformDoes) {
    Win32Shell shell;
    std::intptr_t r = shell.Execute(owner, u"open", u"C:\\oxm-no-such-dir\\no-such-file.oxm", u"",
                                    u"", SW_SHOWNORMAL);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32);  // the platform's "could not open" range
}

}  // namespace
}  // namespace oxm::win32
