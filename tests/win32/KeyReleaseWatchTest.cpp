// The held key's release watch: keys sent as a keyboard sends them (repeated presses, one
// release), and the hook thread gone once the release has come.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "forms/win32/KeyReleaseWatch.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

constexpr UINT kReleased = WM_APP + 7;

class KeyReleaseWatchTest : public ::testing::Test {
  protected:
    void SetUp() override { window_ = test::MakeScratchWindow(L"release watch"); }
    void TearDown() override {
        watch_.Stop();
        DestroyWindow(window_);
    }
    static void Send(WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &in, sizeof(in));
    }
    // Handles this thread's messages until cond holds, keeping the releases posted to us.
    bool WaitFor(const std::function<bool()>& cond, DWORD ms = 10000) {
        return test::PollUntil(
            cond, std::chrono::milliseconds(ms),
            [&] {
                MSG m;
                while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                    if (m.message == kReleased)
                        released_.push_back(m.wParam);
                    else
                        DispatchMessageW(&m);
                }
            },
            [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); });
    }

    HWND window_ = nullptr;
    KeyReleaseWatch watch_;
    std::vector<WPARAM> released_;
};

TEST_F(KeyReleaseWatchTest, ReleaseOfTheWatchedKeyIsPostedOnceAndTheHookGoesWithIt) {
    ASSERT_NE(window_, nullptr);
    watch_.Start(VK_F13, window_, kReleased);
    ASSERT_TRUE(watch_.Active());
    // Another key's release, and the watched key's repeats, are not its release.
    Send(VK_F14, false);
    Send(VK_F14, true);
    for (int i = 0; i < 3; ++i) Send(VK_F13, false);
    // The marker: another watch's thread sees the keys in the order they were sent.
    KeyReleaseWatch marker;
    HWND markerWindow = test::MakeScratchWindow(L"marker");
    marker.Start(VK_F15, markerWindow, kReleased);
    Send(VK_F15, false);
    Send(VK_F15, true);
    ASSERT_TRUE(WaitFor([&] { return !marker.Active(); }));
    EXPECT_TRUE(WaitFor([&] { return released_.size() == 1; }));
    EXPECT_EQ(released_, std::vector<WPARAM>{VK_F15});
    EXPECT_TRUE(watch_.Active()) << "ended before the release";

    Send(VK_F13, true);
    EXPECT_TRUE(WaitFor([&] { return released_.size() == 2; }));
    EXPECT_EQ(released_.back(), static_cast<WPARAM>(VK_F13));
    EXPECT_TRUE(WaitFor([&] { return !watch_.Active(); })) << "the hook thread is still there";
    DestroyWindow(markerWindow);
}

TEST_F(KeyReleaseWatchTest, AnotherKeyTakesOverAWatchStillRunningAndStopEndsIt) {
    ASSERT_NE(window_, nullptr);
    watch_.Start(VK_F13, window_, kReleased);
    watch_.Start(VK_F14, window_, kReleased);
    Send(VK_F13, false);
    Send(VK_F13, true);
    Send(VK_F14, false);
    Send(VK_F14, true);
    EXPECT_TRUE(WaitFor([&] { return !watch_.Active(); }));
    EXPECT_EQ(released_, std::vector<WPARAM>{VK_F14});

    watch_.Start(VK_F13, window_, kReleased);
    ASSERT_TRUE(watch_.Active());
    watch_.Stop();
    EXPECT_FALSE(watch_.Active());
}

}  // namespace
}  // namespace oxm::win32
