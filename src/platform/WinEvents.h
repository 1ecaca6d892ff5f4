#pragma once
// The system's window events (SetWinEventHook out of context, in this process: nothing is
// loaded into other programs), a one-shot timer, and a clock, for the rules that hide new
// windows.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

// Told about top-level windows of every process, on the user-interface thread. Called from
// system callbacks: nothing may escape.
class IWinEventSink {
  public:
    virtual ~IWinEventSink() = default;
    virtual void WindowCreated(WinHandle window) noexcept = 0;
    // Not reported for other processes' windows on every system (Wine does not).
    virtual void WindowShown(WinHandle window) noexcept = 0;
    // Any window, top-level or not: a destroyed one can no longer be asked which it was.
    virtual void WindowDestroyed(WinHandle window) noexcept = 0;
    // A top-level window starts to be minimised; only while WatchMinimize is on. Not reported
    // for other processes' windows under Wine.
    virtual void WindowMinimized(WinHandle window) noexcept = 0;
    // The timer set with SetTimer has run out.
    virtual void Tick() noexcept = 0;
};

class IWinEvents {
  public:
    virtual ~IWinEvents() = default;
    // Starts reporting to the sink (again, if it already did).
    virtual void Install(IWinEventSink* sink) = 0;
    // Reports minimising too while on; off again with Uninstall.
    virtual void WatchMinimize(bool on) = 0;
    // Stops reporting, and stops the timer.
    virtual void Uninstall() = 0;
    // Calls the sink's Tick once, after about this many milliseconds; replaces a timer set before.
    virtual void SetTimer(std::uint32_t delayMs) = 0;
    virtual void KillTimer() = 0;
    // Milliseconds since some fixed point.
    virtual std::uint64_t NowMs() = 0;
};

}  // namespace oxm
