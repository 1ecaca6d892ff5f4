/*
 * Reaches three shell32.dll calls through pointers looked up on first use; each wrapper answers as
 * its call fails when the library or the entry is missing.
 */
#include "platform/win32/Shell.h"

namespace oxm::win32 {

namespace {
template <typename F>
F ShellCall(const char* name) {
    // Each instantiation has its own static, so each of the three call types loads the library
    // once; a repeat load answers the module already loaded.
    static const HMODULE shell =
        LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shell ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(shell, name)))
                 : nullptr;
}
}  // namespace

BOOL ShellNotifyIcon(DWORD message, NOTIFYICONDATAW* data) {
    static const auto call = ShellCall<decltype(&Shell_NotifyIconW)>("Shell_NotifyIconW");
    return call ? call(message, data) : FALSE;
}

HINSTANCE ShellExecuteFile(HWND owner, const wchar_t* verb, const wchar_t* file,
                           const wchar_t* params, const wchar_t* dir, int show) {
    static const auto call = ShellCall<decltype(&ShellExecuteW)>("ShellExecuteW");
    // What ShellExecuteW gives when it cannot run at all: out of memory or resources.
    return call ? call(owner, verb, file, params, dir, show) : nullptr;
}

UINT ExtractIcons(const wchar_t* file, int index, HICON* large, HICON* small, UINT count) {
    static const auto call = ShellCall<decltype(&ExtractIconExW)>("ExtractIconExW");
    return call ? call(file, index, large, small, count) : 0;
}

}  // namespace oxm::win32
