#include "ui/win32/TrayIcon.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/Convert.h"
#include "platform/win32/Shell.h"
#include "ui/win32/ApplicationWindow.h"

using oxm::win32::ToHicon;

namespace oxm::ui::win32 {

Win32TrayIcon::Win32TrayIcon(Win32Application& app, TTrayIcon& icon) : app_(app), icon_(icon) {
    icon_.Peer = this;
}

Win32TrayIcon::~Win32TrayIcon() {
    icon_.Peer = nullptr;
    SetShown(false);
}

namespace {
// The icon's identity; everything else stays zero. The window is our own: no round trip
// through the portable handle.
NOTIFYICONDATAW TrayRecord(HWND owner) {
    NOTIFYICONDATAW d{};
    d.cbSize = NOTIFYICONDATAW_V2_SIZE;
    d.hWnd = owner;
    d.uID = Win32Application::kTrayIconId;
    return d;
}

// A text cut to the field, which always keeps its null.
template <std::size_t N>
void CopyField(wchar_t (&to)[N], const Text& from) {
    const std::size_t n = std::min(from.size(), N - 1);
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<wchar_t>(from[i]);
    to[n] = L'\0';
}
}  // namespace

bool Win32TrayIcon::Add() {
    NOTIFYICONDATAW d = TrayRecord(app_.Hwnd());
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = Win32Application::kTrayCallback;
    d.hIcon = ToHicon(icon_.Icon);
    CopyField(d.szTip, icon_.Hint.substr(0, 127));
    return oxm::win32::ShellNotifyIcon(NIM_ADD, &d) != FALSE;
}

void Win32TrayIcon::SetShown(bool shown) {
    wantShown_ = shown;
    if (shown && !shown_) {
        shown_ = Add();
    } else if (!shown && shown_) {
        NOTIFYICONDATAW d = TrayRecord(app_.Hwnd());
        oxm::win32::ShellNotifyIcon(NIM_DELETE, &d);
        shown_ = false;
    }
}

bool Win32TrayIcon::ShowBalloon(const Text& title, const Text& text) {
    if (!shown_) return false;
    NOTIFYICONDATAW d = TrayRecord(app_.Hwnd());
    d.uFlags = NIF_INFO;
    CopyField(d.szInfo, text);
    CopyField(d.szInfoTitle, title);
    d.dwInfoFlags = NIIF_WARNING;
    return oxm::win32::ShellNotifyIcon(NIM_MODIFY, &d) != FALSE;
}

void Win32TrayIcon::OnTaskbarCreated() {
    // The new taskbar knows no icons: add ours again if it is meant to be there.
    shown_ = false;
    if (wantShown_) shown_ = Add();
}

void Win32TrayIcon::BringApplicationForward() {
    SetForegroundWindow(app_.Hwnd());
    MSG msg;
    // Let what is pending run before the menu's own loop starts.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32TrayIcon::OnCallback(LPARAM lp) {
    switch (LOWORD(lp)) {
        case WM_RBUTTONUP: {
            POINT pt{};
            GetCursorPos(&pt);
            icon_.RightButtonUp(pt.x, pt.y);
            break;
        }
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            icon_.DoubleClick();
            break;
        default:
            break;
    }
}

}  // namespace oxm::ui::win32
