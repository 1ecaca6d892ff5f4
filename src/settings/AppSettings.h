#pragma once
// The settings object: the options, read from and written to the registry.
#include "platform/Types.h"

namespace oxm {

// The options, bound to the registry without a cache: every read and write goes to
// the registry at that moment, and failures travel to the caller as AppError.
class TAppSettingsObj {
  public:
    bool SystemTray() const;
    void SetSystemTray(bool value);
    bool AutoStart() const;
    // Writes the start-with-Windows entry first; when that fails the option is left as it was.
    void SetAutoStart(bool value);
    bool ExitRestoreWindow() const;
    void SetExitRestoreWindow(bool value);
    // A right-click on a window's minimise button hides it to a tray icon of its own.
    bool MinimizeButtonToTray() const;
    void SetMinimizeButtonToTray(bool value);
};

// The single instance. It holds no data, so it exists from before any code runs.
TAppSettingsObj& AppSettings();

}  // namespace oxm
