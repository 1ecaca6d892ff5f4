#pragma once
// The application window (hidden, the owner of the program's notification icon and menus),
// the message loop, message boxes, and the filter that drops hostile posted messages.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/win32/Handles.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/Menus.h"
#include "ui/win32/TrayIcon.h"

namespace oxm::ui::win32 {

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

// The error box when the program has no window left to own it (or none yet).
void ShowOwnerlessErrorBox(const Text& text, const Text& caption);

// Runs the message loop until WM_QUIT; keyboard navigation for the listed windows.
void PumpUntilQuit(const std::vector<HWND>& dialogWindows);
// One message taken by the loop: the window's own keys, then the dialog manager, then dispatch.
void DispatchFromLoop(MSG& msg, const std::vector<HWND>& dialogWindows);

}  // namespace oxm::ui::win32
