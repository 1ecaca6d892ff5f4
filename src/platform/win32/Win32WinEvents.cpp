/*
 * Forwards window events from SetWinEventHook to one IWinEventSink and gives that sink a one-shot
 * timer. Install stores the sink and makes this object the process-wide g_watcher, which the
 * static callbacks use to find it. WatchMinimize adds a second hook only once a sink is set.
 * Creation, showing and minimizing are reported only for top-level windows, while destruction is
 * reported for any window object. Uninstall, which the destructor also runs, drops the hooks, the
 * timer and the sink.
 */
#include "platform/win32/Win32WinEvents.h"

#include "platform/win32/Convert.h"

namespace oxm::win32 {

namespace {
// The procedures get no context of ours; there is one watcher per process.
Win32WinEvents* g_watcher = nullptr;
}  // namespace

Win32WinEvents::~Win32WinEvents() { Uninstall(); }

void Win32WinEvents::Install(IWinEventSink* sink) {
    // Installing again first drops the earlier hooks, timer and sink.
    Uninstall();
    sink_ = sink;
    g_watcher = this;
    // Creation, destruction and showing are three neighbouring events: one hook.
    hook_.reset(SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, Procedure, 0, 0,
                                WINEVENT_OUTOFCONTEXT));
}

void Win32WinEvents::WatchMinimize(bool on) {
    if (!on || !sink_)
        minimize_.reset();
    else if (!minimize_)
        minimize_.reset(SetWinEventHook(EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZESTART,
                                        nullptr, Procedure, 0, 0, WINEVENT_OUTOFCONTEXT));
}

void Win32WinEvents::Uninstall() {
    KillTimer();
    hook_.reset();
    minimize_.reset();
    sink_ = nullptr;
    // Only the current watcher clears the pointer, so uninstalling a replaced object leaves the
    // newer one in place.
    if (g_watcher == this) g_watcher = nullptr;
}

// A delay below the minimum is raised to it, so 3 ms becomes 10 ms.
void Win32WinEvents::SetTimer(std::uint32_t delayMs) {
    // USER_TIMER_MINIMUM is 10 ms; a timer of the thread, replaced when it is set again.
    timer_ = ::SetTimer(nullptr, timer_,
                        delayMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : delayMs, TimerProc);
}

void Win32WinEvents::KillTimer() {
    if (timer_) ::KillTimer(nullptr, timer_);
    timer_ = 0;
}

std::uint64_t Win32WinEvents::NowMs() { return GetTickCount64(); }

void CALLBACK Win32WinEvents::TimerProc(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    Win32WinEvents* self = g_watcher;
    // A timer id that is not the current one, left from an earlier setting or watcher, is killed
    // and ignored.
    if (!self || id != self->timer_) {
        ::KillTimer(nullptr, id);
        return;
    }
    self->KillTimer();  // one-shot
    // timer_ is already 0 at this point, so Tick may call SetTimer to start a fresh timer.
    if (self->sink_) self->sink_->Tick();
}

void CALLBACK Win32WinEvents::Procedure(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject,
                                        LONG idChild, DWORD, DWORD) noexcept {
    Win32WinEvents* self = g_watcher;
    // Events about children, carets or other objects inside a window are ignored.
    if (!self || !self->sink_ || !hwnd || idObject != OBJID_WINDOW || idChild != CHILDID_SELF)
        return;
    const WinHandle w = FromHwnd(hwnd);
    switch (event) {
        case EVENT_OBJECT_DESTROY:
            // Too late to ask whether it was a top-level window.
            self->sink_->WindowDestroyed(w);
            break;
        case EVENT_OBJECT_CREATE:
            if (GetAncestor(hwnd, GA_ROOT) == hwnd) self->sink_->WindowCreated(w);
            break;
        case EVENT_OBJECT_SHOW:
            if (GetAncestor(hwnd, GA_ROOT) == hwnd) self->sink_->WindowShown(w);
            break;
        case EVENT_SYSTEM_MINIMIZESTART:
            if (GetAncestor(hwnd, GA_ROOT) == hwnd) self->sink_->WindowMinimized(w);
            break;
        default:
            break;
    }
}

}  // namespace oxm::win32
