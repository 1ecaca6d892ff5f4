// The main form: what it is made of, and its start and every way out.
#include "forms/MainForm.h"

#include <string>
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "engine/WindowTrayIcons.h"
#include "forms/MenuCommands.h"
#include "platform/Platform.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "settings/HotKeyTable.h"
#include "settings/RegistryStore.h"
#include "ui/Application.h"

namespace oxm {

TFrmOxmereMain::TFrmOxmereMain() {
    LayOutPages();
    LayOutHotKeyPage();
    LayOutOtherControls();
    BuildMainMenu();
    BuildTrayMenu();

    Components = {&Panel1,
                  &PageControl1,
                  &TabSheet1,
                  &GroupBox2,
                  &hkHideWindow,
                  &BtnSetHideKey,
                  &GroupBox4,
                  &hkTrayWindow,
                  &BtnSetTrayHotkey,
                  &GroupBox3,
                  &hkAppMenu,
                  &BtnSetAppMenuKey,
                  &GroupBox6,
                  &hkShowLast,
                  &BtnSetShowLastKey,
                  &GroupBox7,
                  &hkFind,
                  &BtnSetFindKey,
                  &TabSheet2,
                  &GroupBox1,
                  &chkDisplayIconInSystemTray,
                  &chkAutoStart,
                  &chkExitRestoreWindow,
                  &TabSheet3,
                  &GroupBox5,
                  &chkMinimizeButtonToTray,
                  &Panel2,
                  &Button1,
                  &StatusBar1,
                  &st,
                  &TrayIcon1,
                  &pmnuTray,
                  &imglistWindowsIcon};
    RulesPage.AddComponents(Components);
    SetHideRefusedNotice([this](const Text& title) { HideRefused(title); });
}

TFrmOxmereMain::~TFrmOxmereMain() { SetHideRefusedNotice(nullptr); }

// ---- start-up and every way out ------------------------------------------------------------

void TFrmOxmereMain::FormCreate() {
    LoadOptions();
    RegisterAllHotKeys();
    ApplyOptions();
    RulesPage.Load();
}

void TFrmOxmereMain::FormCloseQuery(bool& canClose) {
    canClose = false;
    if (Peer) Peer->HideForm();
}

void TFrmOxmereMain::Button1Click() {
    if (Peer) Peer->HideForm();
}

void TFrmOxmereMain::Exit1Click() {
    try {
        if (AppSettings().ExitRestoreWindow())
            RestoreAllHiddenWindows();
        else
            LeaveHiddenWindowsHidden();
    } catch (...) {
        RemoveAllWindowTrayIcons();
        ui::Application().Terminate();
        throw;
    }
    RemoveAllWindowTrayIcons();
    ui::Application().Terminate();
}

std::intptr_t TFrmOxmereMain::WMQueryEndSession() {
    bool canClose = true;
    FormCloseQuery(canClose);
    ui::Application().Terminate();
    return 1;
}

}  // namespace oxm
