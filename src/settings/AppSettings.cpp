/*
 * Each getter reads one boolean from the settings key with its own default, and each setter writes
 * it back at once. The object holds no data, so AppSettings hands out one constinit static
 * instance that exists before any dynamic initialiser runs.
 */
#include "settings/AppSettings.h"

#include "settings/AppTexts.h"
#include "settings/AutoStart.h"
#include "settings/RegistryStore.h"

namespace oxm {

namespace {
constinit TAppSettingsObj g_appSettings;
}  // namespace

bool TAppSettingsObj::SystemTray() const { return ReadBoolSetting(ValueSystemTray, true); }
void TAppSettingsObj::SetSystemTray(bool value) { WriteBoolSetting(ValueSystemTray, value); }

bool TAppSettingsObj::AutoStart() const { return ReadBoolSetting(ValueAutoStart, true); }
void TAppSettingsObj::SetAutoStart(bool value) {
    SetRunAtStartup(value, RunAtStartupData());
    WriteBoolSetting(ValueAutoStart, value);
}

bool TAppSettingsObj::ExitRestoreWindow() const {
    return ReadBoolSetting(ValueExitRestoreWindow, true);
}
void TAppSettingsObj::SetExitRestoreWindow(bool value) {
    WriteBoolSetting(ValueExitRestoreWindow, value);
}

// This is the only option whose default is false; the other three read as true when no value is
// stored.
bool TAppSettingsObj::MinimizeButtonToTray() const {
    return ReadBoolSetting(ValueMinimizeButtonToTray, false);
}
void TAppSettingsObj::SetMinimizeButtonToTray(bool value) {
    WriteBoolSetting(ValueMinimizeButtonToTray, value);
}

TAppSettingsObj& AppSettings() { return g_appSettings; }

}  // namespace oxm
