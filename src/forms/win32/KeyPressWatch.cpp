#include "forms/win32/KeyPressWatch.h"

namespace oxm::win32 {

bool KeyPressWatch::Start(HWND window, UINT message) {
    window_ = window;
    message_ = message;
    down_.reset();
    return hook_.Start(WH_KEYBOARD_LL, &KeyPressWatch::OnEvent, this);
}

void KeyPressWatch::Watch(UINT vk) { watched_[(vk & 0xFF) / 64] |= 1ULL << (vk % 64); }

bool KeyPressWatch::Watching(UINT vk) const {
    return (watched_[(vk & 0xFF) / 64].load() >> (vk % 64)) & 1;
}

// Compares a code and posts: it never waits.
bool KeyPressWatch::OnEvent(void* p, WPARAM message, LPARAM info) noexcept {
    auto* self = static_cast<KeyPressWatch*>(p);
    const UINT vk = reinterpret_cast<const KBDLLHOOKSTRUCT*>(info)->vkCode & 0xFF;
    if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        self->down_[vk] = false;
    } else if (!self->down_[vk]) {
        self->down_[vk] = true;
        if (self->Watching(vk)) PostMessageW(self->window_, self->message_, vk, 0);
    }
    return false;
}

}  // namespace oxm::win32
