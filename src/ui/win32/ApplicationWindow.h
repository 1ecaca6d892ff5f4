#pragma once
// Binds the component layer to real windows: the application window and its loop, message
// boxes, the program's own notification icon, pop-up menus with window icons, image lists.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <vector>

#include "platform/win32/Handles.h"
#include "ui/win32/CommonControls.h"
#include "ui/Application.h"
#include "ui/Components.h"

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
    HWND Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                int x, int y, int w, int h, HWND parent, HMENU menu);
    virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    HWND hwnd_ = nullptr;
};

// 16 x 16 at 96 DPI, scaled; icons are copied in, so a window that goes away later does not
// take its menu image with it.
class Win32ImageList : public ImageListPeer {
public:
    explicit Win32ImageList(int size);
    ~Win32ImageList() override;
    void Clear() override;
    int AddIcon(IconHandle icon) override;
    HIMAGELIST Handle() const { return list_.get(); }
    int Size() const { return size_; }

private:
    UniqueHimagelist list_;
    int size_;
};

class Win32Application;

// Tracks pop-up menus for their owner window and draws their item images.
class Win32Menu : public MenuPeer {
public:
    explicit Win32Menu(Win32Application& app) : app_(app) {}
    int Track(TPopupMenu& menu, int x, int y) override;
    // WM_MEASUREITEM / WM_DRAWITEM for menu images; true when handled.
    bool Measure(MEASUREITEMSTRUCT* mis);
    bool Draw(DRAWITEMSTRUCT* dis);
    // The menu handle while one is open (for tests and tools).
    HMENU Current() const { return current_; }

private:
    Win32Application& app_;
    TPopupMenu* menu_ = nullptr;
    HMENU current_ = nullptr;
};

// Builds menu handles from component items; ids are the items' Command, else firstId +
// depth-first position.
HMENU BuildMenu(TMenuItem& root, bool popup, UINT firstId, bool withImages);

class Win32TrayIcon : public TrayIconPeer {
public:
    Win32TrayIcon(Win32Application& app, TTrayIcon& icon);
    ~Win32TrayIcon() override;
    void SetShown(bool shown) override;
    void BringApplicationForward() override;
    bool ShowBalloon(const Text& title, const Text& text) override;
    void OnCallback(LPARAM lp);
    void OnTaskbarCreated();

private:
    bool Add();
    Win32Application& app_;
    TTrayIcon& icon_;
    bool wantShown_ = false;
    bool shown_ = false;
};

class Win32Application : public BaseWindow, public ApplicationPeer {
public:
    static constexpr UINT kTrayCallback = WM_APP + 1;
    static constexpr UINT kTrayIconId = 1;

    explicit Win32Application(HINSTANCE instance);
    ~Win32Application() override;
    HINSTANCE Instance() const { return instance_; }

    void PostQuit() override;
    void RunLoop(bool showMainForm) override;
    int ShowMessageBox(const Text& text, const Text& caption, std::uint32_t flags) override;
    void ShowWarningDialog(const Text& text) override;
    WinHandle ApplicationWindow() override;

    // The main form shown when the loop starts, and the windows whose keyboard navigation the
    // loop handles.
    std::function<void()> ShowMainForm;
    std::vector<HWND> DialogWindows;
    void BindTrayIcon(TTrayIcon& icon);
    // Removes the icon before the component it mirrors goes away.
    void UnbindTrayIcon() { tray_.reset(); }
    Win32Menu& Menus() { return menus_; }
    HICON ProgramIcon(int size) const;
    UINT Dpi() const;

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HINSTANCE instance_;
    UINT taskbarCreated_ = 0;
    oxm::win32::UniqueHhook postedFilter_;
    Win32Menu menus_{*this};
    std::unique_ptr<Win32TrayIcon> tray_;
};

// Runs the message loop until WM_QUIT; keyboard navigation for the listed windows.
void PumpUntilQuit(const std::vector<HWND>& dialogWindows);
// One message taken by the loop: the window's own keys, then the dialog manager, then dispatch.
void DispatchFromLoop(MSG& msg, const std::vector<HWND>& dialogWindows);

}  // namespace oxm::ui::win32
