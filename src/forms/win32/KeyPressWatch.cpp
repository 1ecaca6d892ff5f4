#include "forms/win32/KeyPressWatch.h"

namespace oxm::win32 {

bool KeyPressWatch::Start(HWND window, UINT message) {
    window_ = window;
    message_ = message;
    for (auto& b : down_) b = 0;
    return hook_.Start(WH_KEYBOARD_LL, &KeyPressWatch::OnEvent, this);
}

// Compares codes and posts: it never waits.
bool KeyPressWatch::OnEvent(void* p, WPARAM message, LPARAM info) noexcept {
    auto* self = static_cast<KeyPressWatch*>(p);
    const UINT vk = reinterpret_cast<const KBDLLHOOKSTRUCT*>(info)->vkCode & 0xFF;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (down == self->Down(vk)) return false;  // a repeat
    // Stored before the key is looked up: a key watched meanwhile either reads this state or
    // gets this message.
    Set(self->down_, vk, down);
    if (self->Watching(vk)) PostMessageW(self->window_, self->message_, vk, down ? 1 : 0);
    return false;
}

}  // namespace oxm::win32
