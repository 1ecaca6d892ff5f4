#pragma once
// The program's fixed texts: its name and version, messages, registry key and value names.
//
// Texts are constant char16_t arrays rather than Text objects so they are usable from any
// static initialiser; they convert to Text wherever one is wanted.
#include <cstdint>

#include "Version.h"
#include "platform/StartSwitch.h"
#include "platform/Types.h"

namespace oxm {

inline constexpr char16_t AppName[] = u"Qualdrex Pallion";
inline constexpr char16_t AppVersion[] = u"" OXMERE_VERSION_TEXT;  // from project(VERSION)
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

// The caption of the program's warnings and questions.
inline constexpr char16_t WarnningCaption[] = u"Warnning";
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

// The settings key cannot be opened: nothing is read from it or stored in it.
inline constexpr char16_t MsgSettingsUnsaved[] =
    u"Settings cannot be read or saved: defaults are in use";
// A stored hotkey text that names no key; the first "%s" is its value name, the second the text.
inline constexpr char16_t MsgHotKeyNamesNoKey[] = u"Hotkey text for '%s' names no key: '%s'";

// Registry failures; "%s" becomes the value name (FormatMessageText).
inline constexpr char16_t MsgInvalidRegType[] = u"Invalid data type for '%s'";
inline constexpr char16_t MsgRegGetDataFailed[] = u"Failed to get data for '%s'";
inline constexpr char16_t MsgRegSetDataFailed[] = u"Failed to set data for '%s'";

inline constexpr char16_t ValueSystemTray[] = u"SystemTray";
inline constexpr char16_t ValueAutoStart[] = u"AutoStart";
inline constexpr char16_t ValueExitRestoreWindow[] = u"ExitRestoreWindow";
inline constexpr char16_t ValueMinimizeButtonToTray[] = u"MinimizeButtonToTray";

}  // namespace oxm
