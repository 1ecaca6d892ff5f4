/*
 * Ties each window the program registers to its BaseWindow object and sends every message through
 * one procedure. Register makes the class with Procedure as its window procedure, and Create
 * passes `this` as the creation parameter. Procedure binds that pointer to the HWND at
 * WM_NCCREATE, calls the virtual HandleMessage, and unbinds at WM_NCDESTROY, which also sets hwnd_
 * to null. RunModal relies on that null to notice that its window is gone.
 */
#include "ui/win32/BaseWindow.h"

#include "platform/Error.h"
#include "platform/win32/Convert.h"
#include "ui/Application.h"

using oxm::win32::FromW;

namespace oxm::ui::win32 {

BaseWindow::~BaseWindow() {
    if (hwnd_) {
        // Unbinding first sends the messages DestroyWindow raises to DefWindowProcW rather than to
        // an object that is being destroyed.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void BaseWindow::Register(const wchar_t* className, HICON icon, UINT style, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A class registered before is kept as it is, so the icon, style and brush passed on a later
    // call are ignored.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) return;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &BaseWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    // Without its class no window of it can be made: the same error as a refused window.
    if (!RegisterClassExW(&wc))
        throw AppError(FormatMessageText(MsgCreateWindowFailed, FromW(className)));
}

HWND BaseWindow::Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                        int x, int y, int w, int h, HWND parent, HMENU menu) {
    // The last argument reaches Procedure in CREATESTRUCTW::lpCreateParams at WM_NCCREATE.
    HWND made = CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, menu,
                                GetModuleHandleW(nullptr), this);
    if (!made) throw AppError(FormatMessageText(MsgCreateWindowFailed, FromW(className)));
    return made;
}

void BaseWindow::RunModal(HWND owner, const std::function<bool()>& done) {
    // An owner that is already disabled, such as one under another modal window, is left disabled
    // afterwards.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    // hwnd_ turns null when the window is destroyed, which ends the loop.
    while (hwnd_ && !done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1) continue;  // a message too large to copy in, lost on its own
        if (!hwnd_ || !IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Re-enable the owner before the window goes, so the activation returns to it.
    if (disableOwner) EnableWindow(owner, TRUE);
    if (hwnd_) DestroyWindow(hwnd_);
    // Posting the quit again lets the outer loop end too.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

LRESULT BaseWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK BaseWindow::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    BaseWindow* self = nullptr;
    // Only a window that is not yet bound takes the creation parameter as its object.
    if (msg == WM_NCCREATE && GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0) {
        self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // Messages that come before WM_NCCREATE have no object yet and get default processing.
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = false;
    Guarded([&] {
        result = self->HandleMessage(msg, wp, lp);
        handled = true;
    });
    // When HandleMessage does not finish, the default procedure gives the answer.
    if (!handled) result = DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

}  // namespace oxm::ui::win32
