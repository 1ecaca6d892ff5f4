#pragma once
// The window object behind every window class the program registers, and its one window
// procedure.
#include <windows.h>

#include <functional>

namespace oxm::ui::win32 {

// A window object behind an HWND: `this` is stored at WM_NCCREATE and cleared at
// WM_NCDESTROY; every message goes to HandleMessage, with nothing thrown past the procedure.
class BaseWindow {
  public:
    virtual ~BaseWindow();
    HWND Hwnd() const { return hwnd_; }
    // Keyboard messages for this window or its controls, before the dialog manager sees them;
    // true when handled.
    virtual bool PreTranslateMessage(MSG&) { return false; }
    // The one window procedure of every class the program registers.
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  protected:
    static void Register(const wchar_t* className, HICON icon = nullptr, UINT style = 0,
                         HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    HWND Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x,
                int y, int w, int h, HWND parent, HMENU menu);
    virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    // Runs this window modally over `owner` (disabled meanwhile) until `done` says so or the
    // window is gone, then destroys it. Messages for other windows (hotkeys, notification
    // icons) are dispatched meanwhile; a quit message ends the loop and is posted again for
    // the outer loop.
    void RunModal(HWND owner, const std::function<bool()>& done);
    HWND hwnd_ = nullptr;
};

}  // namespace oxm::ui::win32
