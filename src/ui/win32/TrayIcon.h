/*
 * Puts a TTrayIcon's icon, tip and balloons in the notification area for the application window,
 * and passes its mouse callbacks back to the TTrayIcon.
 */
#pragma once
// The program's own notification icon.
#include <windows.h>

#include "ui/Components.h"

namespace oxm::ui::win32 {

class Win32Application;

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
    // What was asked for, unlike shown_ (what the shell accepted): OnTaskbarCreated adds the icon
    // again from it.
    bool wantShown_ = false;
    bool shown_ = false;
};

}  // namespace oxm::ui::win32
