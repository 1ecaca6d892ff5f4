// Where hotkeys repeat while their key is held, the press watch tells a press from its
// repeats: keys are sent as a keyboard sends them (repeated presses, one release), and the
// watch's message must reach the window ahead of the press's own WM_HOTKEY, which is what the
// main window counts on.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "forms/win32/KeyPressWatch.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

constexpr UINT kPressed = WM_APP + 7;

class KeyPressWatchTest : public ::testing::Test {
  protected:
    void SetUp() override { window_ = test::MakeScratchWindow(L"press watch"); }
    void TearDown() override {
        watch_.Stop();
        UnregisterHotKey(window_, 1);
        DestroyWindow(window_);
    }
    static void Send(WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &in, sizeof(in));
    }
    // Handles this thread's messages until cond holds, writing down the presses (P and the
    // key), releases (R) and hotkeys (H) in the order they came.
    bool WaitFor(const std::function<bool()>& cond) {
        return test::PollUntil(
            cond, std::chrono::milliseconds(10000),
            [&] {
                MSG m;
                while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                    if (m.message == kPressed)
                        seen_ +=
                            (m.lParam ? "P" : "R") + std::to_string(m.wParam - VK_F1 + 1) + " ";
                    else if (m.message == WM_HOTKEY)
                        seen_ += "H" + std::to_string(HIWORD(m.lParam) - VK_F1 + 1) + " ";
                    else
                        DispatchMessageW(&m);
                }
            },
            [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); });
    }
    bool Ends(const std::string& tail) {
        return seen_.size() >= tail.size() && seen_.ends_with(tail);
    }

    HWND window_ = nullptr;
    KeyPressWatch watch_;
    std::string seen_;
};

TEST_F(KeyPressWatchTest, EachPressIsPostedOnceAheadOfItsHotKeyAndItsReleaseAfterTheRepeats) {
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(watch_.Start(window_, kPressed));
    watch_.Watch(VK_F13);
    watch_.Watch(VK_F15);
    ASSERT_TRUE(RegisterHotKey(window_, 1, 0, VK_F13));
    // A held F13 (two repeats), let go and pressed again at once; F14 is not watched, but
    // followed all the same.
    for (int i = 0; i < 3; ++i) Send(VK_F13, false);
    Send(VK_F14, false);
    ASSERT_TRUE(WaitFor([&] { return watch_.Down(VK_F14); }));
    EXPECT_TRUE(watch_.Down(VK_F13));
    Send(VK_F13, true);
    Send(VK_F13, false);
    Send(VK_F13, true);
    Send(VK_F14, true);
    // The marker: F15's press comes after everything above.
    Send(VK_F15, false);
    Send(VK_F15, true);
    ASSERT_TRUE(WaitFor([&] { return Ends("R15 "); })) << seen_;
    // Registered without MOD_NOREPEAT, the hotkey comes again with every repeat.
    EXPECT_EQ(seen_, "P13 H13 H13 H13 R13 P13 H13 R13 P15 R15 ");
    EXPECT_FALSE(watch_.Down(VK_F13) || watch_.Down(VK_F14));

    // Stopped, it posts nothing: a second watch sees the marker, and the first stays quiet.
    watch_.Stop();
    EXPECT_FALSE(watch_.Active());
    KeyPressWatch marker;
    ASSERT_TRUE(marker.Start(window_, kPressed));
    marker.Watch(VK_F15);
    seen_.clear();
    Send(VK_F13, false);
    Send(VK_F13, true);
    Send(VK_F15, false);
    Send(VK_F15, true);
    ASSERT_TRUE(WaitFor([&] { return Ends("R15 "); })) << seen_;
    EXPECT_EQ(seen_, "H13 P15 R15 ");
}

}  // namespace
}  // namespace oxm::win32
