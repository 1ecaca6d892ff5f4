/*
 * Loads dwmapi.dll once and keeps the address of DwmGetWindowAttribute, which every attribute
 * request then calls through.
 */
#include "platform/win32/Dwm.h"

#include <atomic>

namespace oxm::win32 {

namespace {
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
std::atomic<DwmGetWindowAttributeFn> g_getWindowAttribute{nullptr};
std::atomic<bool> g_tried{false};
}  // namespace

void LoadDwm() {
    // Only the first caller loads; a caller racing it returns at once and may still find the
    // pointer null.
    if (g_tried.exchange(true)) return;
    if (HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        g_getWindowAttribute = reinterpret_cast<DwmGetWindowAttributeFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")));
}

HRESULT DwmWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size) {
    LoadDwm();
    auto get = g_getWindowAttribute.load();
    return get ? get(window, attribute, value, size) : E_NOTIMPL;
}

}  // namespace oxm::win32
