#pragma once
// Move-only owners of the handles the program creates. Borrowed handles (other windows'
// icons) stay plain values, so the type says which is which.
#include <windows.h>

#include <utility>

namespace oxm::win32 {

template <typename H>
constexpr H NullHandle() {
    return H{};
}
// What CreateFileW, CreateToolhelp32Snapshot and CreateActCtxW answer on failure.
inline HANDLE InvalidHandleValue() { return INVALID_HANDLE_VALUE; }

// `None` gives the one value that means "no handle": what the creating calls answer on
// failure, null for most kinds and INVALID_HANDLE_VALUE for the few that answer it. Every
// other value is held and closed; INVALID_HANDLE_VALUE is also the current process's
// pseudo-handle, a real value to the calls that answer null.
template <typename H, auto Close, H (*None)() = NullHandle<H>>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(H h) : h_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, None())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, None()));
        return *this;
    }
    ~UniqueHandle() { reset(); }
    H get() const { return h_; }
    H release() { return std::exchange(h_, None()); }
    void reset(H h = None()) {
        if (Valid(h_)) Close(h_);
        h_ = h;
    }
    explicit operator bool() const { return Valid(h_); }

  private:
    static bool Valid(H h) { return h != None(); }
    H h_ = None();
};

inline void CloseKey(HKEY k) { RegCloseKey(k); }
inline void CloseWindow_(HWND w) { DestroyWindow(w); }
inline void CloseIcon(HICON i) { DestroyIcon(i); }
inline void CloseMenu(HMENU m) { DestroyMenu(m); }
inline void CloseBitmap(HBITMAP b) { DeleteObject(b); }
inline void CloseFont(HFONT f) { DeleteObject(f); }
inline void CloseDc(HDC dc) { DeleteDC(dc); }
inline void CloseBrush(HBRUSH b) { DeleteObject(b); }
inline void CloseKernel(HANDLE h) { CloseHandle(h); }
inline void CloseHook(HHOOK h) { UnhookWindowsHookEx(h); }
inline void CloseWinEventHook(HWINEVENTHOOK h) { UnhookWinEvent(h); }
inline void CloseActCtx(HANDLE h) { ReleaseActCtx(h); }

using UniqueHkey = UniqueHandle<HKEY, CloseKey>;
using UniqueHwnd = UniqueHandle<HWND, CloseWindow_>;
using UniqueHicon = UniqueHandle<HICON, CloseIcon>;
using UniqueHmenu = UniqueHandle<HMENU, CloseMenu>;
using UniqueHbitmap = UniqueHandle<HBITMAP, CloseBitmap>;
using UniqueHfont = UniqueHandle<HFONT, CloseFont>;
using UniqueHbrush = UniqueHandle<HBRUSH, CloseBrush>;
// A memory device context (CreateCompatibleDC).
using UniqueHdc = UniqueHandle<HDC, CloseDc>;
using UniqueHhook = UniqueHandle<HHOOK, CloseHook>;
using UniqueHwineventhook = UniqueHandle<HWINEVENTHOOK, CloseWinEventHook>;
// Kernel handles from the calls that answer null on failure (OpenProcess, OpenProcessToken,
// CreateEventW, CreateMutexW, OpenMutexW, CreateThread, CreateJobObjectW, CreateProcessW).
using UniqueHandleK = UniqueHandle<HANDLE, CloseKernel>;
// Kernel handles from the calls that answer INVALID_HANDLE_VALUE on failure (CreateFileW,
// CreateToolhelp32Snapshot).
using UniqueFileHandle = UniqueHandle<HANDLE, CloseKernel, InvalidHandleValue>;
using UniqueActCtx = UniqueHandle<HANDLE, CloseActCtx, InvalidHandleValue>;

// What CreateProcessW started: the process and its first thread, both closed with the owner.
struct UniqueProcessInformation {
    explicit UniqueProcessInformation(const PROCESS_INFORMATION& pi)
        : process(pi.hProcess), thread(pi.hThread), processId(pi.dwProcessId) {}
    UniqueHandleK process, thread;
    DWORD processId;
};

// A window's device context from GetDC, released at the end of the scope.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// BeginPaint and EndPaint.
class PaintScope {
  public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &ps_)) {}
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(window_, &ps_); }
    HDC get() const { return dc_; }
    const PAINTSTRUCT& paint() const { return ps_; }

  private:
    HWND window_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// An object selected into a device context; the one it replaced goes back at the end of the
// scope, so the object can be deleted afterwards.
class SelectedObject {
  public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (old_) SelectObject(dc_, old_);
    }

  private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace oxm::win32
