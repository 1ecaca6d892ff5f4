#pragma once
// What the tests under Wine share: handling this thread's messages while they wait for a
// condition, and synthetic mouse input.
#include <windows.h>

#include <functional>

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
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        Pump();
        if (cond()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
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

}  // namespace oxm::test
