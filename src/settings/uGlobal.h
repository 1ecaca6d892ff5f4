#pragma once
// The program's fixed texts, the hotkey table and the settings object.
//
// Texts are constant char16_t arrays rather than Text objects so they are usable from any
// static initialiser; they convert to Text wherever one is wanted.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

inline constexpr char16_t AppName[] = u"Qualdrex Pallion";
inline constexpr char16_t StartMinimizedSwitch[] = u"/startMin";
inline constexpr char16_t AppVersion[] = u"1.0";
inline constexpr char16_t AppCopyright[] = u"Copyright (C) Qualdrex";
// Settings of the build (CMake cache entries OXMERE_WEBSITE, OXMERE_HELP_PAGE,
// OXMERE_SUPPORT_MAIL).
inline constexpr char16_t AppWebsite[] = OXMERE_WEBSITE;
inline constexpr char16_t AppHelpPage[] = OXMERE_HELP_PAGE;
inline constexpr char16_t AppSupportMail[] = OXMERE_SUPPORT_MAIL;
inline constexpr char16_t AppCustomText[] = u"";
// Under HKEY_CURRENT_USER.
inline constexpr char16_t AppRegistryKey[] = u"Software\\Qualdrex\\oxmere\\";
inline constexpr char16_t RunRegistryKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

inline constexpr char16_t MsgHotKeyFailed[] =
    u"Hotkey setting failured, maybe it has been used by another program.";
inline constexpr char16_t MsgHotKeySet[] = u"Hotkey set successfully.";
inline constexpr char16_t MsgSetMenuHotKeyFirst[] =
    u"Please set the hotkey for software's menu first.";
inline constexpr char16_t MsgConfirmNoRestore[] =
    u"Are you sure uncheck it?\r\nIt will cause the hidden windows can not be restore. ";
// Follows the window's title: a window of a program run as administrator refused to be hidden.
inline constexpr char16_t MsgHigherRights[] =
    u" runs with higher rights than Oxmere. Start Oxmere as administrator to hide it.";

// Registry failures; "%s" becomes the value name (FormatMessageText).
inline constexpr char16_t MsgInvalidRegType[] = u"Invalid data type for '%s'";
inline constexpr char16_t MsgRegGetDataFailed[] = u"Failed to get data for '%s'";
inline constexpr char16_t MsgRegSetDataFailed[] = u"Failed to set data for '%s'";

inline constexpr char16_t ValueSystemTray[] = u"SystemTray";
inline constexpr char16_t ValueAutoStart[] = u"AutoStart";
inline constexpr char16_t ValueExitRestoreWindow[] = u"ExitRestoreWindow";
inline constexpr char16_t ValueMinimizeButtonToTray[] = u"MinimizeButtonToTray";

// One global hotkey. The numeric fields stay 0 until the row's first successful
// registration; only the registration changes them.
struct aHotKey {
    std::int32_t KeyModifiers = 0;  // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
    std::uint16_t VirtualKey = 0;
    std::int32_t HotKeyId = 0;
    Text ValueName;    // registry value holding the row's shortcut text
    Text DefaultText;  // used when no text is stored
};

// Row 0 hides the foreground window, row 1 hides it to a tray icon of its own, row 2 opens
// the program menu.
extern aHotKey HotKeys[3];

// Full path of the running program file, for the start-with-Windows entry. The portable
// code cannot ask the system for it, so the entry sets it once at start, before the options
// are loaded (from GetModuleFileNameW; see platform/win32/ModulePath.h). Empty until then.
void SetProgramPath(Text path);
const Text& ProgramPath();
// Data of the start-with-Windows entry: "<ProgramPath()>" /startMin
Text RunAtStartupData();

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
