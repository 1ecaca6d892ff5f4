#pragma once
// Move-only owners of the handles the program creates. Borrowed handles (other windows'
// icons) stay plain values, so the type says which is which.
#include <windows.h>

#include <utility>

namespace oxm::win32 {

template <typename H, auto Close, H Invalid = H{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H h) : h_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Invalid)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, Invalid));
        return *this;
    }
    ~UniqueHandle() { reset(); }
    H get() const { return h_; }
    H release() { return std::exchange(h_, Invalid); }
    void reset(H h = Invalid) {
        if (h_ != Invalid) Close(h_);
        h_ = h;
    }
    explicit operator bool() const { return h_ != Invalid; }

private:
    H h_ = Invalid;
};

inline void CloseKey(HKEY k) { RegCloseKey(k); }
inline void CloseWindow_(HWND w) { DestroyWindow(w); }
inline void CloseIcon(HICON i) { DestroyIcon(i); }
inline void CloseMenu(HMENU m) { DestroyMenu(m); }
inline void CloseGdi(HGDIOBJ o) { DeleteObject(o); }
inline void CloseKernel(HANDLE h) { CloseHandle(h); }
inline void CloseHook(HHOOK h) { UnhookWindowsHookEx(h); }

using UniqueHkey = UniqueHandle<HKEY, CloseKey>;
using UniqueHwnd = UniqueHandle<HWND, CloseWindow_>;
using UniqueHicon = UniqueHandle<HICON, CloseIcon>;
using UniqueHmenu = UniqueHandle<HMENU, CloseMenu>;
using UniqueHbitmap = UniqueHandle<HGDIOBJ, CloseGdi>;
using UniqueHfont = UniqueHandle<HGDIOBJ, CloseGdi>;
using UniqueHandleK = UniqueHandle<HANDLE, CloseKernel>;
using UniqueHhook = UniqueHandle<HHOOK, CloseHook>;

}  // namespace oxm::win32
