// Where the minimise button is, read from the window manager as the hook reads it, against the
// window's own hit test; and the hook itself, fed real clicks through the input queue.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32MouseHook.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

// Counts what the test windows receive: right-button presses and releases in the non-client area,
// and the wparam of each WM_MINIMIZEBUTTONTOTRAY message in the order they arrive.
struct Received {
    int rightDown = 0, rightUp = 0;
    std::vector<WPARAM> requests;  // WM_MINIMIZEBUTTONTOTRAY
};
// Shared by Proc and the tests; SetUp resets it before each test, so every count starts from zero.
Received g_received;

// The procedure for every window of the test class. It returns 0 for the non-client right-button
// messages and WM_CONTEXTMENU, so DefWindowProcW never acts on them, and it records each tray
// request.
LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_NCRBUTTONDOWN:
            ++g_received.rightDown;
            return 0;
        case WM_NCRBUTTONUP:
            ++g_received.rightUp;
            return 0;
        case WM_CONTEXTMENU:
            return 0;
        default:
            // The request message is matched here rather than as a case label. Its wparam is kept
            // so a test can check which window the request names.
            if (m == WM_MINIMIZEBUTTONTOTRAY) {
                g_received.requests.push_back(wp);
                return 0;
            }
            return DefWindowProcW(w, m, wp, lp);
    }
}

class MouseHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_received = {};
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"OxmMouseHookTest";
        // The class is registered again in each SetUp; the result is ignored, so a later
        // registration that fails because the class already exists is harmless.
        RegisterClassW(&wc);
    }
    // Every window is kept in windows_ for the fixture's lifetime. The default place is (150,120)
    // at 400x260; tests pass other positions to spread windows apart.
    HWND Make(const wchar_t* title, DWORD style, HWND owner = nullptr, int x = 150, int y = 120) {
        HWND w = CreateWindowExW(0, L"OxmMouseHookTest", title, style | WS_VISIBLE, x, y, 400, 260,
                                 owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        windows_.emplace_back(w);
        return w;
    }
    // The middle of the run of the caption row that the window's own hit test gives `part`.
    static std::optional<POINT> Middle(HWND w, LRESULT part) {
        TITLEBARINFO tbi{};
        tbi.cbSize = sizeof(tbi);
        GetTitleBarInfo(w, &tbi);
        const int y = (tbi.rcTitleBar.top + tbi.rcTitleBar.bottom) / 2;
        int first = -1, last = -1;
        for (int x = tbi.rcTitleBar.left; x < tbi.rcTitleBar.right + 4; ++x) {
            // WM_NCHITTEST takes screen coordinates, packed by MAKELPARAM with x low and y high.
            if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != part) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) return std::nullopt;
        return POINT{(first + last) / 2, y};
    }
    std::vector<UniqueHwnd> windows_;
};

TEST_F(MouseHookTest, CaptionReadFromTheWindowManagerFindsTheButtonTheWindowHitTests) {
    HWND full = Make(L"Full caption", WS_OVERLAPPEDWINDOW);
    HWND noMax =
        Make(L"No maximise box", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, 200, 160);
    HWND noBoxes = Make(L"Close only", WS_CAPTION | WS_SYSMENU, nullptr, 250, 200);
    // The close-only window has no minimise button to find, so it is left out of the loop and
    // checked after it.
    for (HWND w : {full, noMax}) {
        SCOPED_TRACE(w == full ? "full" : "no maximise box");
        // Raises the window so the point on its button belongs to it, which MinimizeButtonUnder
        // relies on at the end of the loop.
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        const auto caption = ReadCaption(w);
        ASSERT_TRUE(caption);
        const auto button = Middle(w, HTMINBUTTON);
        ASSERT_TRUE(button) << "the window has a minimise button";
        EXPECT_TRUE(IsOnMinimizeButton(*caption, {button->x, button->y}));
        // A part the window lacks, such as the maximise box of noMax, yields no point and is
        // skipped.
        for (LRESULT other : {static_cast<LRESULT>(HTMAXBUTTON), static_cast<LRESULT>(HTCLOSE),
                              static_cast<LRESULT>(HTCAPTION)})
            if (auto p = Middle(w, other)) {
                EXPECT_FALSE(IsOnMinimizeButton(*caption, {p->x, p->y})) << other;
            }
        // The whole minimise button as hit-tested lies in the rectangle, give or take the
        // pixel of frame around its face.
        const auto r = MinimizeButtonRect(*caption);
        ASSERT_TRUE(r);
        // Scans from three pixels before the rectangle to three past it along the button's row.
        // Outside a two-pixel margin nothing may hit; two or more pixels inside, everything must.
        // The edge bands are left unchecked: with left 500, x 497 must miss, 498 to 501 may go
        // either way, and 502 on must hit.
        for (int x = r->left - 3; x < r->right + 3; ++x) {
            const bool hit =
                SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, button->y)) == HTMINBUTTON;
            if (x < r->left - 2 || x >= r->right + 2) {
                EXPECT_FALSE(hit) << x;
            } else if (x >= r->left + 2 && x < r->right - 2) {
                EXPECT_TRUE(hit) << x;
            }
        }
        EXPECT_EQ(MinimizeButtonUnder(*button), w);
    }
    const auto closeOnly = ReadCaption(noBoxes);
    ASSERT_TRUE(closeOnly);
    EXPECT_FALSE(MinimizeButtonRect(*closeOnly)) << "no minimise button";
}

TEST_F(MouseHookTest, OwnedAndUntitledWindowsAreNotTaken) {
    HWND owner = Make(L"Owner", WS_OVERLAPPEDWINDOW, nullptr, 50, 50);
    HWND owned = Make(L"Owned", WS_OVERLAPPEDWINDOW, owner, 200, 150);
    // The point is first shown to be on the owned window, so a null result from
    // MinimizeButtonUnder comes from the window being owned, not from the wrong window.
    const auto ownedButton = Middle(owned, HTMINBUTTON);
    ASSERT_TRUE(ownedButton);
    ASSERT_EQ(WindowFromPoint(*ownedButton), owned);
    EXPECT_EQ(MinimizeButtonUnder(*ownedButton), nullptr);
    HWND untitled = Make(L"", WS_OVERLAPPEDWINDOW, nullptr, 300, 250);
    const auto untitledButton = Middle(untitled, HTMINBUTTON);
    ASSERT_TRUE(untitledButton);
    ASSERT_EQ(WindowFromPoint(*untitledButton), untitled);
    EXPECT_EQ(MinimizeButtonUnder(*untitledButton), nullptr);
    // A handle value that matches no window must make ReadCaption fail.
    EXPECT_FALSE(ReadCaption(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffff0))));
}

using test::MouseAt;

// Moves to p, then presses and releases the right button there, all in one SendInput batch.
void RightClick(POINT p) {
    INPUT in[3] = {MouseAt(p, 0), MouseAt(p, MOUSEEVENTF_RIGHTDOWN),
                   MouseAt(p, MOUSEEVENTF_RIGHTUP)};
    SendInput(3, in, sizeof(INPUT));
}

TEST_F(MouseHookTest, HookPostsOneRequestPerClickOnTheButtonAndLetsTheRestThrough) {
    // Requests are posted to this hidden popup. It has the test class, so Proc records them in
    // g_received.
    HWND owner = Make(L"Requests go here", WS_POPUP, nullptr, 0, 0);
    ShowWindow(owner, SW_HIDE);
    HWND target = Make(L"Clicked", WS_OVERLAPPEDWINDOW);
    SetForegroundWindow(target);
    const auto button = Middle(target, HTMINBUTTON);
    const auto caption = Middle(target, HTCAPTION);
    ASSERT_TRUE(button && caption);
    // Clicks go to whatever window is under the point, so the test waits until that is the target.
    ASSERT_TRUE(test::WaitFor([&] { return WindowFromPoint(*button) == target; }));

    Win32MouseHook hook;
    EXPECT_FALSE(hook.Installed());
    hook.Install(FromHwnd(owner));
    // Two hooks would post two requests for one click, and the check below expects exactly one.
    hook.Install(FromHwnd(owner));  // hooked afresh, not twice
    ASSERT_TRUE(hook.Installed());

    RightClick(*button);
    ASSERT_TRUE(test::WaitFor([&] { return !g_received.requests.empty(); }));
    RightClick(*caption);
    // rightUp reaching 1 shows the caption's click arrived. The button's press and release were
    // both swallowed, so rightDown is 1 and Swallowed is 2.
    ASSERT_TRUE(test::WaitFor([&] { return g_received.rightUp == 1; }));
    EXPECT_EQ(g_received.requests, std::vector<WPARAM>{reinterpret_cast<WPARAM>(target)});
    EXPECT_EQ(g_received.rightDown, 1) << "only the caption's click reached the window";
    EXPECT_EQ(hook.Swallowed(), 2u);
    // At least six events were seen: a move, a press and a release for each of the two clicks.
    EXPECT_GE(hook.Seen(), 6u);
    EXPECT_GT(hook.LongestMicroseconds(), 0.0);

    hook.Uninstall();
    EXPECT_FALSE(hook.Installed());
    // With the hook gone, the same button click reaches the window: rightUp becomes 2 and no new
    // request is added.
    RightClick(*button);
    ASSERT_TRUE(test::WaitFor([&] { return g_received.rightUp == 2; }))
        << "unhooked, the click goes through";
    EXPECT_EQ(g_received.requests.size(), 1u);
}

}  // namespace
}  // namespace oxm::win32
