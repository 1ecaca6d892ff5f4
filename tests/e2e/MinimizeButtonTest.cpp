// A right-click on another program's minimise button, with the option on and off: the real
// clicks go through the system's input queue (SendInput), past Oxmere's mouse hook.
#include <map>
#include <string>

#include "e2e/E2ETest.h"

namespace e2e {
namespace {

UINT IconIdOf(HWND w) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(w)); }

// What reached each target: right-button presses and releases, on the frame or inside.
struct Seen {
    int down = 0;
    int up = 0;
};
std::map<HWND, Seen> g_seen;

LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_NCRBUTTONDOWN:
        case WM_RBUTTONDOWN:
            ++g_seen[w].down;
            return 0;
        case WM_NCRBUTTONUP:
        case WM_RBUTTONUP:
            ++g_seen[w].up;
            return 0;
        case WM_CONTEXTMENU:
            return 0;  // no window menu: it would open a modal loop on the test's thread
        default:
            return DefWindowProcW(w, m, wp, lp);
    }
}

class Target {
  public:
    explicit Target(const wchar_t* title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"OxmereE2EClickTarget";
        RegisterClassW(&wc);
        hwnd_ =
            CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150,
                            420, 260, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        g_seen[hwnd_] = {};
        Pump();
    }
    ~Target() {
        DestroyWindow(hwnd_);
        g_seen.erase(hwnd_);
        Pump();
    }
    HWND Hwnd() const { return hwnd_; }
    bool Visible() const { return IsWindowVisible(hwnd_) != FALSE; }
    Seen seen() const { return g_seen.at(hwnd_); }

    // The middle of what the window's own hit test calls the minimise button, and a point of
    // the plain caption: found by asking the window, not worked out as the program does.
    POINT Find(LRESULT part) const {
        TITLEBARINFO tbi{};
        tbi.cbSize = sizeof(tbi);
        GetTitleBarInfo(hwnd_, &tbi);
        const int y = (tbi.rcTitleBar.top + tbi.rcTitleBar.bottom) / 2;
        int first = -1, last = -1;
        for (int x = tbi.rcTitleBar.right + 4; x >= tbi.rcTitleBar.left; --x) {
            if (SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != part) {
                if (first >= 0) break;
                continue;
            }
            if (first < 0) first = x;
            last = x;
        }
        if (part == HTCAPTION) return {tbi.rcTitleBar.left + 40, y};  // far from the buttons
        return {(first + last) / 2, y};
    }

  private:
    HWND hwnd_ = nullptr;
};

using oxm::test::MouseAt;

// The right button pressed at one point and released at another, as a user's hand does it.
void RightClick(POINT down, POINT up) {
    INPUT in[4] = {MouseAt(down, 0), MouseAt(down, MOUSEEVENTF_RIGHTDOWN), MouseAt(up, 0),
                   MouseAt(up, MOUSEEVENTF_RIGHTUP)};
    SendInput(4, in, sizeof(INPUT));
}

class MinimizeButton : public E2E {
  protected:
    void Start(bool optionOn) {
        if (optionOn) WriteDword(L"MinimizeButtonToTray", 1);
        // Hidden at start: the tray icon comes after the options are applied, the hook included.
        StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
        EXPECT_EQ(ReadDword(L"MinimizeButtonToTray"), optionOn ? 1u : 0u);
    }
    // Everything posted to Oxmere before this has been handled once it answers a message sent
    // after a round trip through its queue.
    bool Settled() {
        PostMessageW(app.Main(), WM_NULL, 0, 0);
        return Responds(app.Main());
    }
};

TEST_F(MinimizeButton, RightClickHidesTheWindowToItsOwnIconWhichShowsItAgain) {
    Start(true);
    Target target(L"E2E right-click target");
    ASSERT_TRUE(BringToForeground(target.Hwnd()));
    const POINT button = target.Find(HTMINBUTTON);
    ASSERT_TRUE(WaitFor([&] { return WindowFromPoint(button) == target.Hwnd(); }));

    RightClick(button, button);
    ASSERT_TRUE(WaitFor([&] { return !target.Visible(); })) << "hidden by the click";
    EXPECT_TRUE(WaitFor([&] { return NotifyIconExists(app.Main(), IconIdOf(target.Hwnd())); }));
    Pump();
    EXPECT_EQ(target.seen().down, 0) << "the press was swallowed";
    EXPECT_EQ(target.seen().up, 0) << "the release was swallowed";

    // The icon, double-clicked as the shell reports it.
    PostMessageW(app.Main(), kWindowTrayIcon, reinterpret_cast<WPARAM>(target.Hwnd()),
                 WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return target.Visible(); }));
    EXPECT_TRUE(WaitFor([&] { return !NotifyIconExists(app.Main(), IconIdOf(target.Hwnd())); }));
}

TEST_F(MinimizeButton, WithTheOptionOffTheSameClickReachesTheWindowAndChangesNothing) {
    Start(false);
    Target target(L"E2E right-click, option off");
    ASSERT_TRUE(BringToForeground(target.Hwnd()));
    const POINT button = target.Find(HTMINBUTTON);
    ASSERT_TRUE(WaitFor([&] { return WindowFromPoint(button) == target.Hwnd(); }));

    RightClick(button, button);
    ASSERT_TRUE(WaitFor([&] { return target.seen().up == 1; })) << "the click reached the window";
    EXPECT_EQ(target.seen().down, 1);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(target.Visible());
    EXPECT_FALSE(NotifyIconExists(app.Main(), IconIdOf(target.Hwnd())));
}

TEST_F(MinimizeButton, ClicksElsewhereOnTheCaptionPassAndAPressDraggedOffTheButtonDoesNothing) {
    Start(true);
    Target target(L"E2E right-click elsewhere");
    ASSERT_TRUE(BringToForeground(target.Hwnd()));
    const POINT button = target.Find(HTMINBUTTON);
    const POINT caption = target.Find(HTCAPTION);
    const POINT maximise = target.Find(HTMAXBUTTON);
    ASSERT_TRUE(WaitFor([&] { return WindowFromPoint(button) == target.Hwnd(); }));

    RightClick(caption, caption);
    ASSERT_TRUE(WaitFor([&] { return target.seen().up == 1; })) << "a click on the caption passes";
    RightClick(maximise, maximise);
    ASSERT_TRUE(WaitFor([&] { return target.seen().up == 2; }))
        << "so does one on the maximise button";
    EXPECT_EQ(target.seen().down, 2);

    // Pressed on the button, released on the caption: the press stays swallowed, the release
    // goes on, and nothing is hidden.
    RightClick(button, caption);
    ASSERT_TRUE(WaitFor([&] { return target.seen().up == 3; }));
    EXPECT_EQ(target.seen().down, 2);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(target.Visible());
    EXPECT_FALSE(NotifyIconExists(app.Main(), IconIdOf(target.Hwnd())));

    // The next whole click on the button still works.
    RightClick(button, button);
    EXPECT_TRUE(WaitFor([&] { return !target.Visible(); }));
    EXPECT_EQ(target.seen().up, 3);
}

}  // namespace
}  // namespace e2e
