// The main form's options and the Help menu.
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

using ui::kWarningBoxFlags;

// ---- options -------------------------------------------------------------------------------

void TFrmOxmereMain::LoadOptions() {
    using S = TAppSettingsObj;
    // Each option on its own: one stored with a wrong type is reported, and its default is
    // stored over it, so the others load and nothing later trips over it again.
    auto load = [](bool (S::*get)() const, void (S::*set)(bool), bool byDefault) {
        bool value = byDefault;
        ui::Guarded([&] { value = (AppSettings().*get)(); });
        ui::Guarded([&] { (AppSettings().*set)(value); });
    };
    load(&S::SystemTray, &S::SetSystemTray, true);
    load(&S::AutoStart, &S::SetAutoStart, true);
    load(&S::ExitRestoreWindow, &S::SetExitRestoreWindow, true);
    load(&S::MinimizeButtonToTray, &S::SetMinimizeButtonToTray, false);
}

void TFrmOxmereMain::ApplyOptions() {
    Caption = AppName;
    if (Peer) Peer->SetCaption(Caption);
    chkDisplayIconInSystemTray.SetChecked(AppSettings().SystemTray());
    chkAutoStart.SetChecked(AppSettings().AutoStart());
    chkExitRestoreWindow.SetChecked(AppSettings().ExitRestoreWindow());
    chkMinimizeButtonToTray.SetChecked(AppSettings().MinimizeButtonToTray());
    TrayIcon1.SetVisible(AppSettings().SystemTray());
}

void TFrmOxmereMain::chkAutoStartClick() { AppSettings().SetAutoStart(chkAutoStart.Checked()); }

void TFrmOxmereMain::chkDisplayIconInSystemTrayClick() {
    if (!chkDisplayIconInSystemTray.Checked() && ShortCutToText(hkAppMenu.HotKey()).empty()) {
        ui::Application().MessageBox(MsgSetMenuHotKeyFirst, WarnningCaption, kWarningBoxFlags);
        chkDisplayIconInSystemTray.SetChecked(true);
        return;
    }
    AppSettings().SetSystemTray(chkDisplayIconInSystemTray.Checked());
    TrayIcon1.SetVisible(AppSettings().SystemTray());
}

void TFrmOxmereMain::chkExitRestoreWindowClick() {
    if (chkExitRestoreWindow.Checked()) {
        AppSettings().SetExitRestoreWindow(true);
        return;
    }
    const int answer = ui::Application().MessageBox(
        MsgConfirmNoRestore, WarnningCaption,
        ui::kMB_YESNO | ui::kMB_ICONWARNING | ui::kMB_DEFBUTTON2 | ui::kMB_TOPMOST);
    if (answer == ui::kIDYES) {
        AppSettings().SetExitRestoreWindow(false);
        return;
    }
    chkExitRestoreWindow.SetChecked(true);
}

void TFrmOxmereMain::chkMinimizeButtonToTrayClick() {
    AppSettings().SetMinimizeButtonToTray(chkMinimizeButtonToTray.Checked());
    ApplyMinimizeButtonHook();
}

void TFrmOxmereMain::ApplyMinimizeButtonHook() {
    IMouseHook* hook = Sys().mouseHook;
    if (!hook) return;
    const bool option = AppSettings().MinimizeButtonToTray();
    ClickRuleTest clicks = RulesPage.Engine.ClickRules();
    if (option || clicks)
        hook->Install(Handle(), option, std::move(clicks));
    else
        hook->Uninstall();
}

void TFrmOxmereMain::WMMinimizeButtonToTray(std::uint64_t wParam) {
    // The hook saw only where the click was; whether this window may be hidden is decided
    // here, where asking it for its icon holds up no one's mouse.
    const auto window = static_cast<WinHandle>(wParam);
    if (PassesListingRules(window)) HideWindowToTray(window, Handle());
}

void TFrmOxmereMain::HelpTopic1Click() {
    Sys().shell->Execute(ui::Application().Handle(), u"Open", AppHelpPage, u"", u"", 1);
}

void TFrmOxmereMain::Abuot1Click() {
    if (ShowAboutBox) ShowAboutBox();
}

}  // namespace oxm
