#pragma once
// Tells a key's presses from its auto-repeats by the key events themselves, for a system that
// sends a hotkey again on every repeat (Wine ignores MOD_NOREPEAT). A low-level keyboard hook on
// a thread of its own follows which keys are down, and posts `message` to the window each time
// a watched key goes down after being up (lParam 1) and each time it is let go (lParam 0);
// wParam is the key. The system runs the hook before it turns the key into a hotkey, so a
// press's message is in the window's queue ahead of its WM_HOTKEY, and the release after it.
#include <windows.h>

#include <atomic>

#include "platform/win32/HookThread.h"

namespace oxm::win32 {

class KeyPressWatch {
  public:
    // False when the hook could not be set.
    bool Start(HWND window, UINT message);
    void Stop() { hook_.Stop(); }
    bool Active() const { return hook_.Hooked(); }
    // Posts this key's presses and releases from now on.
    void Watch(UINT vk) { Set(watched_, vk, true); }
    bool Watching(UINT vk) const { return Get(watched_, vk); }
    // Whether the hook has seen the key go down and not yet let go.
    bool Down(UINT vk) const { return Get(down_, vk); }

  private:
    using Bits = std::atomic<unsigned long long>[4];
    static bool Get(const Bits& bits, UINT vk) {
        return (bits[(vk & 0xFF) / 64].load() >> (vk % 64)) & 1;
    }
    static void Set(Bits& bits, UINT vk, bool on) {
        const unsigned long long bit = 1ULL << (vk % 64);
        if (on)
            bits[(vk & 0xFF) / 64] |= bit;
        else
            bits[(vk & 0xFF) / 64] &= ~bit;
    }
    static bool OnEvent(void* self, WPARAM message, LPARAM info) noexcept;

    HWND window_ = nullptr;
    UINT message_ = 0;
    Bits watched_{};
    Bits down_{};  // written by the hook thread only
    HookThread hook_;
};

}  // namespace oxm::win32
