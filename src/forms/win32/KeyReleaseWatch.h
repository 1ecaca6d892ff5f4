#pragma once
// Waits for one key's release with a low-level keyboard hook on a thread of its own, so every
// key event of the session passes through a procedure that nothing on the window thread (a
// hide, a bounded wait on a hung window) can hold up. The thread lives only while a key is
// watched: the release is posted to a window, and the thread and its hook end with it.
#include <windows.h>

#include <atomic>

#include "platform/win32/Handles.h"

namespace oxm::win32 {

class KeyReleaseWatch {
  public:
    KeyReleaseWatch() = default;
    ~KeyReleaseWatch() { Stop(); }
    KeyReleaseWatch(const KeyReleaseWatch&) = delete;
    KeyReleaseWatch& operator=(const KeyReleaseWatch&) = delete;

    // Watches vk from now on; its release posts `message` (wParam: vk) to `window`.
    void Start(UINT vk, HWND window, UINT message);
    // Ends the watch, and with it the thread and its hook.
    void Stop();
    // Whether the thread, and so the hook, is still there.
    bool Active() const;

  private:
    static DWORD WINAPI ThreadMain(void* self) noexcept;
    static LRESULT CALLBACK Procedure(int code, WPARAM wp, LPARAM lp) noexcept;

    UniqueHandleK thread_;
    DWORD threadId_ = 0;
    UniqueHandleK ready_;
    std::atomic<UINT> vk_{0};
    HWND window_ = nullptr;
    UINT message_ = 0;
};

}  // namespace oxm::win32
