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
    SetSettingsWindow(Handle());
    // Each step on its own: what one of them cannot read must not cost the tray icon, the
    // hotkeys or the rules. Errors go to the error box as they come.
    for (void (TFrmOxmereMain::*step)() :
         {&TFrmOxmereMain::LoadOptions, &TFrmOxmereMain::RegisterAllHotKeys,
          &TFrmOxmereMain::ApplyOptions})
        ui::Guarded([&] { (this->*step)(); });
    ui::Guarded([this] { RulesPage.Load(); });
    if (!SettingsKeyOpens()) TellSettingsUnsaved(ui::Application().ShowMainForm);
}

void TFrmOxmereMain::TellSettingsUnsaved(bool shown) {
    StatusBar1.SetPanelText(MsgSettingsUnsaved);
    if (!shown && !settingsUnsavedTold_)
        ui::Application().MessageBox(MsgSettingsUnsaved, WarnningCaption, ui::kWarningBoxFlags);
    settingsUnsavedTold_ = true;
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
        if (AppSettings().ExitRestoreWindow()) {
            // As every show path does: the window shown last keeps the foreground, which the
            // menu would otherwise hand back to the window it was opened over.
            if (HiddenWindows.Count() > 0) menuActivatedWindow_ = true;
            RestoreAllHiddenWindows();
        } else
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
