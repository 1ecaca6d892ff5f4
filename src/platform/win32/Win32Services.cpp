#include "platform/win32/Win32Services.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Shell.h"

namespace oxm::win32 {

namespace {

// Everything the record does not name stays zero.
NOTIFYICONDATAW ToNative(const NotifyIconRecord& r) {
    NOTIFYICONDATAW d = {};
    // The version-2 layout: the shells of every supported Windows take it, and it has balloons.
    d.cbSize = NOTIFYICONDATAW_V2_SIZE;
    d.hWnd = ToHwnd(r.owner);
    d.uID = r.id;
    d.uFlags = r.flags;
    d.uCallbackMessage = r.callbackMessage;
    d.hIcon = ToHicon(r.icon);
    // szTip holds 128 characters: a longer tip is cut, and the null always fits.
    std::size_t n = std::min<std::size_t>(r.tip.size(), std::size(d.szTip) - 1);
    std::copy_n(r.tip.data(), n, reinterpret_cast<char16_t*>(d.szTip));
    d.szTip[n] = L'\0';
    n = std::min<std::size_t>(r.info.size(), std::size(d.szInfo) - 1);
    std::copy_n(r.info.data(), n, reinterpret_cast<char16_t*>(d.szInfo));
    d.szInfo[n] = L'\0';
    n = std::min<std::size_t>(r.infoTitle.size(), std::size(d.szInfoTitle) - 1);
    std::copy_n(r.infoTitle.data(), n, reinterpret_cast<char16_t*>(d.szInfoTitle));
    d.szInfoTitle[n] = L'\0';
    d.dwInfoFlags = r.infoFlags;
    return d;
}

bool Notify(DWORD message, const NotifyIconRecord& r) {
    NOTIFYICONDATAW d = ToNative(r);
    return ShellNotifyIcon(message, &d) != FALSE;
}

}  // namespace

bool Win32NotifyIcons::Add(const NotifyIconRecord& r) { return Notify(NIM_ADD, r); }
bool Win32NotifyIcons::Modify(const NotifyIconRecord& r) { return Notify(NIM_MODIFY, r); }
bool Win32NotifyIcons::Delete(const NotifyIconRecord& r) { return Notify(NIM_DELETE, r); }

std::uint16_t Win32Hotkeys::AddGlobalAtom(const Text& name) { return GlobalAddAtomW(W(name)); }

bool Win32Hotkeys::RegisterHotKey(WinHandle w, int id, std::uint32_t modifiers, std::uint32_t vk) {
    // A held key acts once: without MOD_NOREPEAT each auto-repeat is another press (another
    // window hidden, another menu). A system that does not know the flag refuses the call
    // with ERROR_INVALID_PARAMETER, never with ERROR_HOTKEY_ALREADY_REGISTERED.
    if (::RegisterHotKey(ToHwnd(w), id, modifiers | MOD_NOREPEAT, vk)) return true;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
    return ::RegisterHotKey(ToHwnd(w), id, modifiers, vk) != FALSE;
}

bool Win32Hotkeys::UnregisterHotKey(WinHandle w, int id) {
    return ::UnregisterHotKey(ToHwnd(w), id) != FALSE;
}

std::intptr_t Win32Shell::Execute(WinHandle owner, const Text& verb, const Text& file,
                                  const Text& params, const Text& dir, int show) {
    // Empty texts go as null: the shell's defaults (verb, no parameters, current directory).
    auto opt = [](const Text& t) { return t.empty() ? nullptr : W(t); };
    HINSTANCE r = ShellExecuteFile(ToHwnd(owner), opt(verb), W(file), opt(params), opt(dir), show);
    return static_cast<std::intptr_t>(reinterpret_cast<INT_PTR>(r));
}

bool Win32SingleInstance::CreateMutexAlreadyExists(const Text& name) {
    UniqueHandleK mutex(CreateMutexW(nullptr, FALSE, W(name)));
    const bool exists = GetLastError() == ERROR_ALREADY_EXISTS;
    // Held until the process ends: closing it would let a second instance start.
    mutex.release();
    return exists;
}

}  // namespace oxm::win32
