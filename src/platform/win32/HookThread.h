#pragma once
// A low-level input hook on a thread of its own that does nothing else, so the system never
// waits for it while the program's window thread is busy (a bounded wait on a hung window, a
// long menu rebuild): every input event of its kind in the session passes through it.
#include <windows.h>

#include "platform/win32/Handles.h"

namespace oxm::win32 {

class HookThread {
  public:
    // Called on the hook thread for each event; true swallows it. It must never wait.
    using Handler = bool (*)(void* context, WPARAM message, LPARAM info) noexcept;

    HookThread() = default;
    ~HookThread() { Stop(); }
    HookThread(const HookThread&) = delete;
    HookThread& operator=(const HookThread&) = delete;

    // Hooks `type` (WH_KEYBOARD_LL or WH_MOUSE_LL) on a new thread; false when it could not.
    bool Start(int type, Handler handler, void* context);
    // Unhooks, and the thread ends.
    void Stop();
    bool Hooked() const { return hooked_; }

  private:
    static DWORD WINAPI ThreadMain(void* self) noexcept;
    static LRESULT CALLBACK Procedure(int code, WPARAM wp, LPARAM lp) noexcept;

    UniqueHandleK thread_;
    DWORD threadId_ = 0;
    UniqueHandleK ready_;
    int type_ = 0;
    Handler handler_ = nullptr;
    void* context_ = nullptr;
    bool hooked_ = false;
};

}  // namespace oxm::win32
