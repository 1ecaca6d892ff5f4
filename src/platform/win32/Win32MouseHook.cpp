#include "platform/win32/Win32MouseHook.h"

#include <dwmapi.h>

#include <utility>

#include "platform/HideRule.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Dwm.h"

namespace oxm::win32 {

namespace {
Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

long long Ticks() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}
}  // namespace

std::optional<CaptionInfo> ReadCaption(HWND window) {
    CaptionInfo c;
    RECT wr;
    TITLEBARINFO tbi{};
    tbi.cbSize = sizeof(tbi);
    if (!GetWindowRect(window, &wr) || !GetTitleBarInfo(window, &tbi)) return std::nullopt;
    c.window = ToRect(wr);
    c.titleBar = ToRect(tbi.rcTitleBar);
    for (std::size_t i = 0; i < c.states.size(); ++i) c.states[i] = tbi.rgstate[i];
    // Relative to the window rectangle; the call fails where the window manager does not know
    // it (Wine), and the caption-button metrics take over.
    RECT bounds{};
    if (SUCCEEDED(DwmWindowAttribute(window, DWMWA_CAPTION_BUTTON_BOUNDS, &bounds, sizeof(bounds))))
        c.buttonBounds = ToRect(bounds);
    UINT dpi = GetDpiForWindow(window);
    if (dpi == 0) dpi = 96;
    c.buttonWidth = GetSystemMetricsForDpi(SM_CXSIZE, dpi);
    c.buttonHeight = GetSystemMetricsForDpi(SM_CYSIZE, dpi);
    return c;
}

HWND MinimizeButtonUnder(POINT pt) {
    CaptionPart part;
    HWND root = CaptionButtonUnder(pt, part);
    return part == kMinimizeButton ? root : nullptr;
}

HWND CaptionButtonUnder(POINT pt, CaptionPart& part) {
    part = kTitleBar;
    // The window the system would give the click to, and its top-level window. Neither call
    // asks another program anything.
    HWND at = WindowFromPoint(pt);
    HWND root = at ? GetAncestor(at, GA_ROOT) : nullptr;
    if (!root || !IsWindowVisible(root) || GetWindow(root, GW_OWNER)) return nullptr;
    wchar_t title[2];
    if (InternalGetWindowText(root, title, 2) <= 0) return nullptr;
    const auto caption = ReadCaption(root);
    if (caption) part = CaptionButtonAt(*caption, {pt.x, pt.y});
    return part == kTitleBar ? nullptr : root;
}

Win32MouseHook::~Win32MouseHook() { Uninstall(); }

void Win32MouseHook::Install(WinHandle owner, bool rightClick, ClickRuleTest clickRule) {
    Uninstall();
    rightClick_ = rightClick;
    clickRule_ = std::move(clickRule);
    leftPressed_ = nullptr;
    LoadDwm();
    owner_ = reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<INT32>(owner)));
    pressed_ = nullptr;
    longestTicks_ = 0;
    totalTicks_ = 0;
    seen_ = 0;
    swallowed_ = 0;
    hook_.Start(WH_MOUSE_LL, &Win32MouseHook::OnEvent, this);
}

void Win32MouseHook::Uninstall() { hook_.Stop(); }

namespace {
double Microseconds(long long ticks) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(f.QuadPart);
}
}  // namespace

double Win32MouseHook::LongestMicroseconds() const { return Microseconds(longestTicks_.load()); }
double Win32MouseHook::TotalMicroseconds() const { return Microseconds(totalTicks_.load()); }

bool Win32MouseHook::OnEvent(void* p, WPARAM wp, LPARAM lp) noexcept {
    auto* self = static_cast<Win32MouseHook*>(p);
    const long long start = Ticks();
    const bool swallow = self->OnMouse(wp, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lp));
    const long long took = Ticks() - start;
    long long longest = self->longestTicks_.load();
    while (took > longest && !self->longestTicks_.compare_exchange_weak(longest, took)) {
    }
    self->totalTicks_ += took;
    ++self->seen_;
    if (swallow) ++self->swallowed_;
    return swallow;
}

// Returns at once: it asks the window manager where things are, and posts; it never sends to
// another program and never waits.
bool Win32MouseHook::OnMouse(WPARAM message, const MSLLHOOKSTRUCT& info) noexcept {
    if (message == WM_LBUTTONDOWN && clickRule_) {
        // Shift+click on the close button closes, as the user's way out of a close rule.
        leftPressed_ = CaptionButtonUnder(info.pt, leftPart_);
        const std::uint32_t when = leftPart_ == kCloseButton ? kWhenClosed : kWhenMinimized;
        if (leftPressed_ && ((when == kWhenClosed && GetAsyncKeyState(VK_SHIFT) < 0) ||
                             !clickRule_(FromHwnd(leftPressed_), when)))
            leftPressed_ = nullptr;
        return leftPressed_ != nullptr;
    }
    if (message == WM_LBUTTONUP && leftPressed_) {
        HWND pressed = std::exchange(leftPressed_, nullptr);
        CaptionPart part;
        if (CaptionButtonUnder(info.pt, part) != pressed || part != leftPart_) return false;
        PostMessageW(owner_, WM_RULEBUTTONCLICKED, reinterpret_cast<WPARAM>(pressed),
                     part == kCloseButton ? kWhenClosed : kWhenMinimized);
        return true;
    }
    if (!rightClick_) return false;
    if (message == WM_RBUTTONDOWN) {
        pressed_ = MinimizeButtonUnder(info.pt);
        return pressed_ != nullptr;
    }
    if (message == WM_RBUTTONUP && pressed_) {
        // Released elsewhere: the release goes on. No program saw the press, so none is left
        // holding the button; the one under the pointer sees a lone release.
        HWND pressed = std::exchange(pressed_, nullptr);
        if (MinimizeButtonUnder(info.pt) != pressed) return false;
        PostMessageW(owner_, WM_MINIMIZEBUTTONTOTRAY, reinterpret_cast<WPARAM>(pressed), 0);
        return true;
    }
    return false;
}

}  // namespace oxm::win32
