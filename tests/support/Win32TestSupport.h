#pragma once
// What the tests under Wine share: handling this thread's messages while they wait for a
// condition, synthetic mouse input, and this test program started again as a child.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/WaitFor.h"

namespace oxm::test {

// Handles the messages of this thread, sent ones included: other programs place and show our
// windows through them.
inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Polls every 10 ms, pumping in between, until cond holds or the time is up.
inline bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs = 10000) {
    return PollUntil(cond, std::chrono::milliseconds(timeoutMs), Pump,
                     [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); });
}

inline constexpr wchar_t kScratchWindowClass[] = L"OxmTestScratchWindow";

// A top-level window of this thread with the default window procedure and nothing else, for a
// test to own, hide, show or hand to the code under test; null when it cannot be made. The
// caller destroys it.
inline HWND MakeScratchWindow(const wchar_t* title, DWORD style = WS_OVERLAPPEDWINDOW, int x = 60,
                              int y = 60, int w = 300, int h = 200, HWND owner = nullptr) {
    static const ATOM kClass = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kScratchWindowClass;
        return RegisterClassExW(&wc);
    }();
    if (!kClass) return nullptr;
    return CreateWindowExW(0, MAKEINTATOM(kClass), title, style, x, y, w, h, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A mouse event at a point of the primary screen, in SendInput's absolute coordinates.
inline INPUT MouseAt(POINT p, DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = static_cast<LONG>((static_cast<long long>(p.x) * 65536 + w / 2) / w);
    in.mi.dy = static_cast<LONG>((static_cast<long long>(p.y) * 65536 + h / 2) / h);
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return in;
}

// This test program started again to list nothing, so it ends at once unless started
// suspended; all zero when it could not start. The caller closes the two handles.
inline PROCESS_INFORMATION StartThisTestProgram(DWORD flags = 0) {
    wchar_t exe[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=-*";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, flags | CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        pi = {};
    return pi;
}

}  // namespace oxm::test
