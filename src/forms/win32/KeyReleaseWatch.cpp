#include "forms/win32/KeyReleaseWatch.h"

namespace oxm::win32 {

namespace {
// The watch a hook thread serves, as the minimise-button hook keeps its own.
const DWORD g_watchSlot = TlsAlloc();
}  // namespace

void KeyReleaseWatch::Start(UINT vk, HWND window, UINT message) {
    vk_ = vk;
    if (Active()) return;
    Stop();
    window_ = window;
    message_ = message;
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready_) return;
    thread_.reset(CreateThread(nullptr, 0, &KeyReleaseWatch::ThreadMain, this, 0, &threadId_));
    // Our own thread, which only hooks and says so: it cannot keep us waiting.
    if (thread_) WaitForSingleObject(ready_.get(), INFINITE);
    ready_.reset();
}

void KeyReleaseWatch::Stop() {
    if (!thread_) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
    threadId_ = 0;
}

bool KeyReleaseWatch::Active() const {
    return thread_ && WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT;
}

DWORD WINAPI KeyReleaseWatch::ThreadMain(void* p) noexcept {
    auto* self = static_cast<KeyReleaseWatch*>(p);
    TlsSetValue(g_watchSlot, self);
    MSG msg;
    // The queue exists before Start returns, so the quit posted by Stop is never lost.
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    // Unhooked when the thread leaves, on the thread that hooked.
    UniqueHhook hook(SetWindowsHookExW(WH_KEYBOARD_LL, &KeyReleaseWatch::Procedure,
                                       GetModuleHandleW(nullptr), 0));
    SetEvent(self->ready_.get());
    if (!hook) return 0;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    }
    return 0;
}

// Compares a code and posts: it never waits.
LRESULT CALLBACK KeyReleaseWatch::Procedure(int code, WPARAM wp, LPARAM lp) noexcept {
    auto* self = static_cast<KeyReleaseWatch*>(TlsGetValue(g_watchSlot));
    if (code == HC_ACTION && self && (wp == WM_KEYUP || wp == WM_SYSKEYUP)) {
        const UINT vk = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp)->vkCode;
        if (vk == self->vk_.load()) {
            PostMessageW(self->window_, self->message_, vk, 0);
            PostQuitMessage(0);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace oxm::win32
