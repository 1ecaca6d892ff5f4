#include "platform/win32/Win32WindowSystem.h"

#include <windows.h>

#include <dwmapi.h>
#include <shellapi.h>

#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/win32/Convert.h"
#include "platform/win32/Dwm.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Shell.h"

namespace oxm::win32 {

static_assert(sizeof(WINDOWPLACEMENT) == 44, "WindowPlacement mirrors WINDOWPLACEMENT");

namespace {

bool OnThisThread(HWND h) { return GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId(); }

// Calls `at` with each owner up the chain from h, nearest first, until it answers true (then
// true) or the chain ends. The chains are short (a dialog, a dialog of that dialog); a bound
// stops a circle.
template <class At>
bool AnyOwner(HWND h, At at) {
    for (int depth = 0; depth < 32 && (h = GetWindow(h, GW_OWNER)); ++depth)
        if (at(h)) return true;
    return false;
}

Point ToPoint(const POINT& p) { return {p.x, p.y}; }
POINT FromPoint(const Point& p) { return {p.x, p.y}; }
Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT FromRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

struct EnumContext {
    const std::function<bool(WinHandle)>* callback;
    std::exception_ptr error;
};

// The integrity level of the process's token: the last sub-authority of its mandatory label.
std::optional<std::uint32_t> TokenIntegrity(HANDLE process) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return std::nullopt;
    UniqueHandleK token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
    if (size < sizeof(TOKEN_MANDATORY_LABEL)) return std::nullopt;
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(), size, &size))
        return std::nullopt;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    if (!sid || !IsValidSid(sid)) return std::nullopt;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return std::nullopt;
    return static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1u));
}

// The process that owns the window, opened for the queries that need the least rights.
UniqueHandleK OpenWindowProcess(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == 0) return UniqueHandleK();
    return UniqueHandleK(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
}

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

// IsWindowVisible also asks about every parent; a top-level window's only parent is the
// desktop, which is always shown, so the style bit alone answers, one round trip fewer.
bool Win32WindowSystem::IsWindowVisible(WinHandle w) {
    return (GetWindowLongW(ToHwnd(w), GWL_STYLE) & WS_VISIBLE) != 0;
}

// GWLP_HWNDPARENT gives the same owner for a top-level window, at more cost under Wine.
WinHandle Win32WindowSystem::GetOwner(WinHandle w) {
    return FromHwnd(GetWindow(ToHwnd(w), GW_OWNER));
}

// GetAncestor(GA_ROOTOWNER) climbs through GetParent, which names the owner of a WS_POPUP
// window only: an owned window of another style (many tool palettes) would be its own root
// owner there, and stay behind when its owner is hidden. The owner chain itself is followed.
WinHandle Win32WindowSystem::GetRootOwner(WinHandle w) {
    HWND h = ToHwnd(w);
    if (!::IsWindow(h)) return 0;
    AnyOwner(h, [&h](HWND owner) {
        h = owner;
        return false;
    });
    return FromHwnd(h);
}

WinHandle Win32WindowSystem::GetLastActivePopup(WinHandle w) {
    return FromHwnd(::GetLastActivePopup(ToHwnd(w)));
}

Text Win32WindowSystem::WindowText(WinHandle w) {
    HWND h = ToHwnd(w);
    wchar_t buf[256] = {};
    // GetWindowTextW sends WM_GETTEXT to windows of this process, and a window of another of
    // our threads may be stuck. The title the system keeps is read without a message, and for
    // windows whose title is set the usual way (every window here) it is the same text.
    int n = InternalGetWindowText(h, buf, 255);
    if (n < 0) n = 0;
    return FromW(buf, static_cast<std::size_t>(n));
}

Text Win32WindowSystem::WholeWindowText(WinHandle w) {
    // No length comes without a message, so the buffer grows until the title fits in it.
    for (int size = 1024;; size *= 2) {
        const std::unique_ptr<wchar_t, void (*)(void*)> buf(
            static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<std::size_t>(size))),
            std::free);
        if (!buf) return {};
        const int n = InternalGetWindowText(ToHwnd(w), buf.get(), size);
        if (n < size - 1 || size >= (1 << 20))
            return FromW(buf.get(), n > 0 ? static_cast<std::size_t>(n) : 0);
    }
}

Text Win32WindowSystem::ClassNameOf(WinHandle w) {
    wchar_t buf[256] = {};
    int n = GetClassNameW(ToHwnd(w), buf, 255);
    if (n < 0) n = 0;
    return FromW(buf, static_cast<std::size_t>(n));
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

bool Win32WindowSystem::IsCloaked(WinHandle w) {
    DWORD cloaked = 0;
    // Wine answers E_NOTIMPL: not cloaked, as on an older desktop.
    if (FAILED(DwmWindowAttribute(ToHwnd(w), DWMWA_CLOAKED, &cloaked, sizeof(cloaked))))
        return false;
    return cloaked != 0;
}

WinHandle Win32WindowSystem::FindChildWindow(WinHandle w, const Text& className) {
    return FromHwnd(FindWindowExW(ToHwnd(w), nullptr, W(className), nullptr));
}

Text Win32WindowSystem::ProgramPath(WinHandle w) {
    UniqueHandleK process = OpenWindowProcess(ToHwnd(w));
    if (!process) return {};
    wchar_t buf[1024];
    DWORD n = static_cast<DWORD>(std::size(buf));
    if (!QueryFullProcessImageNameW(process.get(), 0, buf, &n)) return {};
    return FromW(buf, n);
}

std::optional<std::uint32_t> Win32WindowSystem::IntegrityLevel(WinHandle w) {
    UniqueHandleK process = OpenWindowProcess(ToHwnd(w));
    if (!process) return std::nullopt;
    return TokenIntegrity(process.get());
}

std::optional<std::uint32_t> Win32WindowSystem::OwnIntegrityLevel() {
    if (!ownIntegrity_) ownIntegrity_ = TokenIntegrity(GetCurrentProcess());
    return *ownIntegrity_;
}

bool Win32WindowSystem::GetWindowPlacement(WinHandle w, WindowPlacement& wp) {
    WINDOWPLACEMENT p = {};
    p.length = sizeof(p);
    if (!::GetWindowPlacement(ToHwnd(w), &p)) return false;
    wp.flags = p.flags;
    wp.showCmd = p.showCmd;
    wp.minPosition = ToPoint(p.ptMinPosition);
    wp.maxPosition = ToPoint(p.ptMaxPosition);
    wp.normalPosition = ToRect(p.rcNormalPosition);
    return true;
}

Placed Win32WindowSystem::SetWindowPlacement(WinHandle w, const WindowPlacement& wp) {
    WINDOWPLACEMENT p = {};
    p.length = sizeof(p);
    p.flags = wp.flags;
    p.showCmd = wp.showCmd;
    p.ptMinPosition = FromPoint(wp.minPosition);
    p.ptMaxPosition = FromPoint(wp.maxPosition);
    p.rcNormalPosition = FromRect(wp.normalPosition);
    if (::SetWindowPlacement(ToHwnd(w), &p)) return Placed::Done;
    const bool denied = GetLastError() == ERROR_ACCESS_DENIED;
    // Wine refuses to place a window of another process. Its show command alone, posted so a
    // hung program cannot hold us, hides the window keeping its state, or shows it restored to
    // its normal rectangle: what the placement would have done.
    if (::ShowWindowAsync(ToHwnd(w), static_cast<int>(wp.showCmd))) return Placed::Done;
    // A program with higher rights refuses both (user interface privilege isolation).
    return denied || GetLastError() == ERROR_ACCESS_DENIED ? Placed::Refused : Placed::Failed;
}

bool Win32WindowSystem::ShowWindowAsync(WinHandle w, std::uint32_t showCmd) {
    return ::ShowWindowAsync(ToHwnd(w), static_cast<int>(showCmd)) != FALSE;
}

void Win32WindowSystem::EnumWindows(const std::function<bool(WinHandle)>& callback) {
    EnumContext ctx{&callback, nullptr};
    ::EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.error) std::rethrow_exception(ctx.error);
}

std::vector<WinHandle> Win32WindowSystem::OwnedWindows(WinHandle owner) {
    // One pass in z-order: a window belongs when its owner chain reaches the given window.
    std::vector<WinHandle> owned;
    const HWND root = ToHwnd(owner);
    EnumWindows([&](WinHandle w) {
        if (AnyOwner(ToHwnd(w), [root](HWND h) { return h == root; })) owned.push_back(w);
        return true;
    });
    return owned;
}

WinHandle Win32WindowSystem::FindByClass(const Text& className) {
    return FromHwnd(FindWindowW(W(className), nullptr));
}

std::vector<WinHandle> Win32WindowSystem::FindAllByClass(const Text& className) {
    std::vector<WinHandle> found;
    HWND after = nullptr;
    // Bounded, should the z-order change under us and lead the walk in a circle.
    for (int i = 0; i < 4096; ++i) {
        after = FindWindowExW(nullptr, after, W(className), nullptr);
        if (!after) break;
        found.push_back(FromHwnd(after));
    }
    return found;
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

IconHandle Win32WindowSystem::LoadSmallIcon(const Text& path) {
    HICON small = nullptr;
    if (ExtractIcons(W(path), 0, nullptr, &small, 1) == 0 || !small) return 0;
    return FromHicon(small);
}

void Win32WindowSystem::DestroyIcon(IconHandle icon) {
    if (icon) ::DestroyIcon(ToHicon(icon));
}

}  // namespace oxm::win32
