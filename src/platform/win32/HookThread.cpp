#include "platform/win32/HookThread.h"

namespace oxm::win32 {

namespace {
// Which hook a hook thread serves. A Win32 slot rather than thread_local, which this toolchain
// emulates with a library of its own.
const DWORD g_hookSlot = TlsAlloc();
}  // namespace

bool HookThread::Start(int type, Handler handler, void* context) {
    Stop();
    type_ = type;
    handler_ = handler;
    context_ = context;
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready_) return false;
    thread_.reset(CreateThread(nullptr, 0, &HookThread::ThreadMain, this, 0, &threadId_));
    // Our own thread, which only hooks and says so: it cannot keep us waiting.
    if (thread_) WaitForSingleObject(ready_.get(), INFINITE);
    ready_.reset();
    return hooked_;
}

void HookThread::Stop() {
    if (!thread_) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
    threadId_ = 0;
    hooked_ = false;
}

DWORD WINAPI HookThread::ThreadMain(void* p) noexcept {
    auto* self = static_cast<HookThread*>(p);
    TlsSetValue(g_hookSlot, self);
    MSG msg;
    // The queue exists before Start returns, so the quit posted by Stop is never lost.
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // Above the rest of the session: a hook that misses the system's time limit is dropped.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    // Unhooked when the thread leaves, on the thread that hooked.
    UniqueHhook hook(
        SetWindowsHookExW(self->type_, &HookThread::Procedure, GetModuleHandleW(nullptr), 0));
    self->hooked_ = static_cast<bool>(hook);
    SetEvent(self->ready_.get());
    if (!hook) return 0;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    }
    return 0;
}

LRESULT CALLBACK HookThread::Procedure(int code, WPARAM wp, LPARAM lp) noexcept {
    auto* self = static_cast<HookThread*>(TlsGetValue(g_hookSlot));
    if (code == HC_ACTION && self && self->handler_(self->context_, wp, lp)) return 1;
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace oxm::win32
