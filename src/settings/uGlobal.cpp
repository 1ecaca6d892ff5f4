/*
 * Defines the three-row hotkey table, the program path with the Run value built from it, and the
 * settings object. The object's getters read booleans with defaults and its setters write them
 * back. SetProgramPath must run before SetAutoStart, or the Run value holds empty quotes followed
 * by a space and the start-minimised switch.
 */
#include "settings/uGlobal.h"

#include "settings/uFunctions.h"

namespace oxm {

aHotKey HotKeys[3] = {
    {0, 0, 0, u"keyHideWindow", u"F4"},
    {0, 0, 0, u"keyPutToTray", u"F3"},
    {0, 0, 0, u"keyAppMenu", u"F2"},
};

namespace {
// The function-local static is built on first call, so the path exists even when SetProgramPath is
// called from a static initialiser.
Text& ProgramPathStore() {
    static Text path;
    return path;
}
constinit TAppSettingsObj g_appSettings;
}  // namespace

void SetProgramPath(Text path) { ProgramPathStore() = std::move(path); }
const Text& ProgramPath() { return ProgramPathStore(); }

Text RunAtStartupData() {
    Text data;
    data += u'"';
    data += ProgramPath();
    data += u"\" ";
    data += StartMinimizedSwitch;
    return data;
}

bool TAppSettingsObj::SystemTray() const { return ReadBoolSetting(ValueSystemTray, true); }
void TAppSettingsObj::SetSystemTray(bool value) { WriteBoolSetting(ValueSystemTray, value); }

bool TAppSettingsObj::AutoStart() const { return ReadBoolSetting(ValueAutoStart, true); }
void TAppSettingsObj::SetAutoStart(bool value) {
    // The Run value is built from whatever ProgramPath holds at the moment of this call.
    SetRunAtStartup(value, RunAtStartupData());
    WriteBoolSetting(ValueAutoStart, value);
}

bool TAppSettingsObj::ExitRestoreWindow() const {
    return ReadBoolSetting(ValueExitRestoreWindow, true);
}
void TAppSettingsObj::SetExitRestoreWindow(bool value) {
    WriteBoolSetting(ValueExitRestoreWindow, value);
}

// When no value is stored this reads as false, unlike the other three options.
bool TAppSettingsObj::MinimizeButtonToTray() const {
    return ReadBoolSetting(ValueMinimizeButtonToTray, false);
}
void TAppSettingsObj::SetMinimizeButtonToTray(bool value) {
    WriteBoolSetting(ValueMinimizeButtonToTray, value);
}

TAppSettingsObj& AppSettings() { return g_appSettings; }

}  // namespace oxm
