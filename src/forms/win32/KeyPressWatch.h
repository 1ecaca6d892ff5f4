#pragma once
// Tells a key's presses from its auto-repeats by the key events themselves, for a system that
// sends a hotkey again on every repeat (Wine ignores MOD_NOREPEAT). A low-level keyboard hook on
// a thread of its own follows which keys are down, and posts `message` (wParam: the key) to the
// window each time a watched key goes down after being up. The system runs the hook before it
// turns the key into a hotkey, so a press's message is in the window's queue ahead of its
// WM_HOTKEY, and a repeat's WM_HOTKEY comes with none.
#include <windows.h>

#include <atomic>
#include <bitset>

#include "platform/win32/HookThread.h"

namespace oxm::win32 {

class KeyPressWatch {
  public:
    // False when the hook could not be set.
    bool Start(HWND window, UINT message);
    void Stop() { hook_.Stop(); }
    bool Active() const { return hook_.Hooked(); }
    // Posts this key's presses from now on.
    void Watch(UINT vk);
    bool Watching(UINT vk) const;

  private:
    static bool OnEvent(void* self, WPARAM message, LPARAM info) noexcept;

    HWND window_ = nullptr;
    UINT message_ = 0;
    std::atomic<unsigned long long> watched_[4]{};
    std::bitset<256> down_;  // hook thread only
    HookThread hook_;
};

}  // namespace oxm::win32
