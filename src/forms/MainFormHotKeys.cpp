// The main form's hotkeys: their registration, editors and what a press does.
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
#include "forms/MainFormParts.h"
#include "platform/Error.h"

namespace oxm {

using mainform::DecimalText;
using ui::kWarningBoxFlags;

// ---- hotkeys -------------------------------------------------------------------------------

bool TFrmOxmereMain::RegisterAppHotKey(std::uint8_t row, TShortCut code) {
    const TVirtualKeyModifiers combo = ShortCutToModifiers(code);
    const Text atomName = u"Merrovin__" + DecimalText(row);
    const std::uint16_t atom = Sys().hotkeys->AddGlobalAtom(atomName);
    const int id = static_cast<int>(atom) - 0xC000;
    aHotKey& hk = HotKeys[row];
    auto& hotkeys = *Sys().hotkeys;

    const bool held = registered_[row];
    const bool same = held && static_cast<std::uint32_t>(hk.KeyModifiers) == combo.Modifiers &&
                      hk.VirtualKey == combo.VirtualKey;
    if (!same) {
        // Release the row's old combination first, so it never stays captured; take it back if
        // the new one is refused.
        if (held) hotkeys.UnregisterHotKey(Handle(), hk.HotKeyId);
        if (!hotkeys.RegisterHotKey(Handle(), id, combo.Modifiers, combo.VirtualKey)) {
            if (held)
                registered_[row] = hotkeys.RegisterHotKey(
                    Handle(), hk.HotKeyId, static_cast<std::uint32_t>(hk.KeyModifiers),
                    hk.VirtualKey);
            return false;
        }
    }
    registered_[row] = true;
    hk.KeyModifiers = static_cast<std::int32_t>(combo.Modifiers);
    hk.VirtualKey = combo.VirtualKey;
    hk.HotKeyId = id;
    WriteShortCutText(code, hk.ValueName);
    return true;
}

namespace {
// The row's stored text, or its default when none is stored. A value of the wrong type counts
// as none; it is reported at start, not at every showing of the window.
Text StoredOrDefaultText(int row, bool report) {
    Text text;
    try {
        text = ReadShortCutText(HotKeys[row].ValueName);
    } catch (...) {
        if (report) ui::Application().HandleException(std::current_exception());
    }
    return text.empty() ? Text(HotKeys[row].DefaultText) : text;
}
}  // namespace

void TFrmOxmereMain::RegisterAllHotKeys() {
    bool failed = false;
    for (std::uint8_t row = 0; row < kHotKeyRows; ++row) {
        const Text text = StoredOrDefaultText(row, true);
        const TShortCut code = TextToShortCut(text);
        TShortCut shown = 0;
        // A row with no key (the show-last row until one is assigned) takes none. A text that
        // names no key is said once and left stored as the user wrote it.
        if (text.empty()) {
        } else if (code == 0) {
            ui::Application().MessageBox(
                FormatMessageText(FormatMessageText(MsgHotKeyNamesNoKey, HotKeys[row].ValueName),
                                  text),
                WarnningCaption, kWarningBoxFlags);
        } else if (RegisterAppHotKey(row, code)) {
            shown = code;
        } else {
            failed = true;
        }
        ShowShortCutInEditor(row, shown);
    }
    if (failed) ui::Application().MessageBox(MsgHotKeyFailed, WarnningCaption, kWarningBoxFlags);
}

void TFrmOxmereMain::AssignHotKey(ui::THotKey& editor) {
    const TShortCut code = editor.HotKey();
    const auto row = static_cast<std::uint8_t>(editor.Tag & 0xFF);
    if (row < kHotKeyRows && RegisterAppHotKey(row, code)) {
        // Held for this run; "set" only once it is stored for the next.
        if (SettingsKeyOpens())
            StatusBar1.SetPanelText(MsgHotKeySet);
        else
            TellSettingsUnsaved(true);
    } else
        ui::Application().MessageDlgWarning(MsgHotKeyFailed);
}

void TFrmOxmereMain::ShowShortCutInEditor(int row, TShortCut code) {
    for (ui::TComponent* c : Components) {
        auto* editor = ui::ComponentCast<ui::THotKey>(c);
        if (editor && editor->Tag == row) editor->SetHotKey(code);
    }
}

void TFrmOxmereMain::FormShow() {
    for (int row = 0; row < kHotKeyRows; ++row)
        ShowShortCutInEditor(row, TextToShortCut(StoredOrDefaultText(row, false)));
    BtnSetHideKey.SetEnabled(false);
    BtnSetAppMenuKey.SetEnabled(false);
    BtnSetTrayHotkey.SetEnabled(false);
    BtnSetShowLastKey.SetEnabled(false);
    BtnSetFindKey.SetEnabled(false);
    // Opening the settings is what a user does when right-clicks stopped working: the option
    // is read again, and a hook the system took away comes back.
    ApplyMinimizeButtonHook();
}

void TFrmOxmereMain::WMHotKey(std::int64_t lParam) {
    const auto mods = static_cast<std::uint32_t>(lParam & 0xFFFF);
    const auto key = static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF);
    auto matches = [&](int row) {
        return mods == static_cast<std::uint32_t>(HotKeys[row].KeyModifiers) &&
               key == HotKeys[row].VirtualKey;
    };
    // While the menu is open the foreground is our own, and another menu would stack on it:
    // every hotkey waits until the menu has closed.
    if (pmnuTray.Tracking()) return;
    // Typed into one of our own editors, a hotkey is the key the user is entering there. The
    // editor's rule applies: Shift alone is dropped.
    if (auto* editor = ui::ComponentCast<ui::THotKey>(Peer ? Peer->FocusedControl() : nullptr)) {
        TShortCut code = key & 0xFF;
        if (mods & 2) code |= 0x4000;
        if (mods & 1) code |= 0x8000;
        if ((mods & 4) && (mods & 3)) code |= 0x2000;
        editor->SetHotKey(code);
        editor->Change();
        return;
    }
    // With a dialog in front, the window it belongs to is hidden, and the dialog with it.
    auto target = [] {
        const WinHandle front = Sys().foreground->GetForegroundWindow();
        const WinHandle root = front ? Sys().inspector->GetRootOwner(front) : 0;
        return root ? root : front;
    };
    if (matches(0)) HideWindow(target(), true);
    if (matches(1)) HideWindowToTray(target(), Handle());
    if (matches(2) && TrayIcon1.PopupMenu) {
        // The menu takes the foreground so that it closes on a click elsewhere; the user's
        // window gets it back unless the chosen command brought a window up itself.
        const WinHandle before = Sys().foreground->GetForegroundWindow();
        const Rect area = Sys().workArea->GetWorkArea();
        menuActivatedWindow_ = false;
        menuBefore_ = before;
        TrayIcon1.PopupMenu->Popup(area.right - area.left, area.bottom - area.top);
        menuBefore_ = 0;
        if (!menuActivatedWindow_) GiveForegroundBack(before);
    }
    if (matches(3)) ShowWindowHiddenLast();
    if (matches(4)) Finder.Open(Sys().foreground->GetForegroundWindow(), Handle());
    RulesPage.HotKeyPressed(mods, key);
}

void TFrmOxmereMain::ShowWindowHiddenLast() {
    const WinHandle w = LastHiddenWindow();
    if (w == 0) return;
    RestoreWindowFromTray(w, Handle());
    ForgetHiddenWindow(w);
}

void TFrmOxmereMain::GiveForegroundBack(WinHandle window) {
    auto& in = *Sys().inspector;
    if (window == 0 || !in.IsWindow(window) || !in.IsWindowVisible(window)) return;
    Sys().foreground->SetForegroundWindow(window);
}

}  // namespace oxm
