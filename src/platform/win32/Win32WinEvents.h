#pragma once
// Window events through SetWinEventHook out of context: the system queues them to this
// thread and calls the procedure from its message loop, so nothing runs in other programs.
// Under Wine another process's windows report their creation and destruction, not their
// showing. The timer is a thread timer of the same loop.
#include <windows.h>

#include "platform/WinEvents.h"
#include "platform/win32/Handles.h"

namespace oxm::win32 {

class Win32WinEvents : public IWinEvents {
  public:
    Win32WinEvents() = default;
    ~Win32WinEvents() override;
    Win32WinEvents(const Win32WinEvents&) = delete;
    Win32WinEvents& operator=(const Win32WinEvents&) = delete;

    void Install(IWinEventSink* sink) override;
    void Uninstall() override;
    void WatchMinimize(bool on) override;
    bool WatchingMinimize() const { return static_cast<bool>(minimize_); }
    void SetTimer(std::uint32_t delayMs) override;
    void KillTimer() override;
    std::uint64_t NowMs() override;
    bool Installed() const { return static_cast<bool>(hook_); }
    bool TimerSet() const { return timer_ != 0; }

  private:
    // No exception crosses them: the sink's handlers report their own errors, and the
    // terminate handler reports what would still escape.
    static void CALLBACK Procedure(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject,
                                   LONG idChild, DWORD thread, DWORD time) noexcept;
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) noexcept;

    IWinEventSink* sink_ = nullptr;
    UniqueHwineventhook hook_;
    UniqueHwineventhook minimize_;
    UINT_PTR timer_ = 0;
};

}  // namespace oxm::win32
