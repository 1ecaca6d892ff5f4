#include "platform/win32/Win32WindowSystem.h"

#include <windows.h>

#include <exception>
#include <iterator>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"

namespace oxm::win32 {

static_assert(sizeof(WINDOWPLACEMENT) == 44, "WindowPlacement mirrors WINDOWPLACEMENT");

namespace {

bool OnThisThread(HWND h) { return GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId(); }

Point ToPoint(const POINT& p) { return {p.x, p.y}; }
POINT FromPoint(const Point& p) { return {p.x, p.y}; }
Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT FromRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

struct EnumContext {
    const std::function<bool(WinHandle)>* callback;
    std::exception_ptr error;
};

BOOL CALLBACK EnumProc(HWND h, LPARAM param) {
    auto* ctx = reinterpret_cast<EnumContext*>(param);
    // An exception must not unwind through user32's frames: stop here, rethrow outside.
    try {
        return (*ctx->callback)(FromHwnd(h)) ? TRUE : FALSE;
    } catch (...) {
        ctx->error = std::current_exception();
        return FALSE;
    }
}

}  // namespace

bool Win32WindowSystem::IsWindow(WinHandle w) { return ::IsWindow(ToHwnd(w)) != FALSE; }

bool Win32WindowSystem::IsWindowVisible(WinHandle w) { return ::IsWindowVisible(ToHwnd(w)) != FALSE; }

WinHandle Win32WindowSystem::GetOwner(WinHandle w) {
    return FromHwnd(reinterpret_cast<HWND>(GetWindowLongPtrW(ToHwnd(w), GWLP_HWNDPARENT)));
}

Text Win32WindowSystem::WindowText(WinHandle w) {
    HWND h = ToHwnd(w);
    wchar_t buf[256] = {};
    // GetWindowTextW sends WM_GETTEXT to windows of this process, and a window of another of
    // our threads may be stuck. The title the system keeps is read without a message; only
    // our own thread's windows (answered at once, on this stack) get the message.
    int n = OnThisThread(h) ? GetWindowTextW(h, buf, 255) : InternalGetWindowText(h, buf, 255);
    if (n < 0) n = 0;
    return FromW(buf, static_cast<std::size_t>(n));
}

Text Win32WindowSystem::ClassNameOf(WinHandle w) {
    wchar_t buf[256] = {};
    int n = GetClassNameW(ToHwnd(w), buf, 255);
    if (n < 0) n = 0;
    return FromW(buf, static_cast<std::size_t>(n));
}

Text Win32WindowSystem::ProgramPath(WinHandle w) {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(ToHwnd(w), &pid) || pid == 0) return {};
    UniqueHandleK process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    wchar_t buf[MAX_PATH * 2] = {};
    DWORD size = static_cast<DWORD>(std::size(buf));
    if (!QueryFullProcessImageNameW(process.get(), 0, buf, &size)) return {};
    return FromW(buf, size);
}

IconHandle Win32WindowSystem::QueryIconMessage(WinHandle w, int kind, bool& answered) {
    DWORD_PTR result = 0;
    // SMTO_BLOCK: no other program's sent messages run on our stack while we wait.
    LRESULT ok = SendMessageTimeoutW(ToHwnd(w), WM_GETICON, static_cast<WPARAM>(kind), 0,
                                     SMTO_ABORTIFHUNG | SMTO_BLOCK, kIconQueryTimeoutMs, &result);
    answered = ok != 0;
    return answered ? static_cast<IconHandle>(result) : 0;
}

IconHandle Win32WindowSystem::GetClassIcon(WinHandle w, bool small) {
    return static_cast<IconHandle>(GetClassLongPtrW(ToHwnd(w), small ? GCLP_HICONSM : GCLP_HICON));
}

bool Win32WindowSystem::IsHung(WinHandle w) {
    HWND h = ToHwnd(w);
    if (!::IsWindow(h) || OnThisThread(h)) return false;
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kHungProbeTimeoutMs,
                            &result))
        return false;
    // A window destroyed meanwhile is gone, not hung.
    return ::IsWindow(h) != FALSE;
}

bool Win32WindowSystem::GetWindowPlacement(WinHandle w, WindowPlacement& wp) {
    WINDOWPLACEMENT p = {};
    p.length = wp.length;
    if (!::GetWindowPlacement(ToHwnd(w), &p)) return false;
    wp.length = p.length;
    wp.flags = p.flags;
    wp.showCmd = p.showCmd;
    wp.minPosition = ToPoint(p.ptMinPosition);
    wp.maxPosition = ToPoint(p.ptMaxPosition);
    wp.normalPosition = ToRect(p.rcNormalPosition);
    return true;
}

bool Win32WindowSystem::SetWindowPlacement(WinHandle w, const WindowPlacement& wp) {
    WINDOWPLACEMENT p = {};
    p.length = wp.length;
    p.flags = wp.flags;
    p.showCmd = wp.showCmd;
    p.ptMinPosition = FromPoint(wp.minPosition);
    p.ptMaxPosition = FromPoint(wp.maxPosition);
    p.rcNormalPosition = FromRect(wp.normalPosition);
    if (::SetWindowPlacement(ToHwnd(w), &p)) return true;
    // Wine refuses to place a window of another process. Its show command alone, posted so a
    // hung program cannot hold us, hides the window keeping its state, or shows it restored to
    // its normal rectangle: what the placement would have done.
    return ::ShowWindowAsync(ToHwnd(w), static_cast<int>(wp.showCmd)) != FALSE;
}

bool Win32WindowSystem::ShowWindowAsync(WinHandle w, std::uint32_t showCmd) {
    return ::ShowWindowAsync(ToHwnd(w), static_cast<int>(showCmd)) != FALSE;
}

void Win32WindowSystem::EnumWindows(const std::function<bool(WinHandle)>& callback) {
    EnumContext ctx{&callback, nullptr};
    ::EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.error) std::rethrow_exception(ctx.error);
}

WinHandle Win32WindowSystem::FindByClass(const Text& className) {
    return FromHwnd(FindWindowW(W(className), nullptr));
}

WinHandle Win32WindowSystem::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

bool Win32WindowSystem::SetForegroundWindow(WinHandle w) {
    return ::SetForegroundWindow(ToHwnd(w)) != FALSE;
}

Rect Win32WindowSystem::GetWorkArea() {
    RECT r = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return ToRect(r);
}

}  // namespace oxm::win32
