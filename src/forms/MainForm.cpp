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

namespace {
using ui::kWarningBoxFlags;
constexpr int kWindowItemTag = -1;

Text DecimalText(std::uint32_t v) {
    Text digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    return digits;
}

// The handle an item's hint was written from; 0 for anything else.
std::uint32_t ParseDecimal(const Text& t) {
    std::uint64_t v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return 0;
        v = v * 10 + static_cast<std::uint64_t>(c - u'0');
        if (v > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(v);
}

std::unique_ptr<ui::TMenuItem> Item(const char* name, const char16_t* caption, int tag = 0) {
    auto item = std::make_unique<ui::TMenuItem>(name, caption);
    item->Tag = tag;
    return item;
}
}  // namespace

TFrmOxmereMain::TFrmOxmereMain() {
    LayOutPages();
    LayOutHotKeyPage();
    LayOutOtherControls();
    BuildMainMenu();
    BuildTrayMenu();

    Components = {&Panel1,        &PageControl1,     &TabSheet1,        &GroupBox2,
                  &hkHideWindow,  &BtnSetHideKey,    &GroupBox4,        &hkTrayWindow,
                  &BtnSetTrayHotkey, &GroupBox3,     &hkAppMenu,        &BtnSetAppMenuKey,
                  &GroupBox6,     &hkShowLast,       &BtnSetShowLastKey,
                  &TabSheet2,     &GroupBox1,        &chkDisplayIconInSystemTray,
                  &chkAutoStart,  &chkExitRestoreWindow, &TabSheet3,    &GroupBox5,
                  &chkMinimizeButtonToTray,      &Panel2,           &Button1,
                  &StatusBar1,    &st,               &TrayIcon1,        &pmnuTray,
                  &imglistWindowsIcon};
    RulesPage.AddComponents(Components);
    SetHideRefusedNotice([this](const Text& title) { HideRefused(title); });
}

void TFrmOxmereMain::Place(ui::TControl& c, ui::TControl* parent, int l, int t, int w, int h) {
    c.Parent = parent;
    c.SetBounds(l, t, w, h);
    Controls.push_back(&c);
}

void TFrmOxmereMain::LayOutPages() {
    Place(Panel1, nullptr, 0, 0, 303, 249);
    Place(PageControl1, &Panel1, 10, 10, 287, 230);
    Place(TabSheet1, &PageControl1, 0, 0, 0, 0);
    TabSheet1.SetCaption(u"Hotkey Setting");
    Place(TabSheet2, &PageControl1, 0, 0, 0, 0);
    TabSheet2.SetCaption(u"Advanced");
    Place(TabSheet3, &PageControl1, 0, 0, 0, 0);
    TabSheet3.SetCaption(u"More");
    PageControl1.Pages = {&TabSheet1, &TabSheet2, &TabSheet3};
}

void TFrmOxmereMain::LayOutHotKeyPage() {
    struct Row {
        ui::TGroupBox& box;
        const char16_t* caption;
        int top;
        ui::THotKey& editor;
        int editorTop;
        ui::TButton& button;
        TShortCut initial;
    };
    // Four rows in the page's height: the boxes are spaced closer than three once were.
    Row rows[] = {
        {GroupBox2, u"Quick hide current windows", 6, hkHideWindow, 20, BtnSetHideKey, 115},
        {GroupBox4, u"Hide to system tray", 54, hkTrayWindow, 20, BtnSetTrayHotkey, 114},
        {GroupBox3, u"Show program menu", 102, hkAppMenu, 20, BtnSetAppMenuKey, 113},
        {GroupBox6, u"Show the window hidden last", 150, hkShowLast, 20, BtnSetShowLastKey, 0},
    };
    for (int i = 0; i < kHotKeyRows; ++i) {
        Row& r = rows[i];
        Place(r.box, &TabSheet1, 10, r.top, 259, 46);
        r.box.SetCaption(r.caption);
        Place(r.editor, &r.box, 10, r.editorTop, 158, 19);
        r.editor.Tag = i;
        r.editor.Hint = u"press a key";
        r.editor.SetHotKey(r.initial);
        Place(r.button, &r.box, 174, 17, 75, 25);
        r.button.Tag = i;
        r.button.SetCaption(u"Assign");
        r.button.SetEnabled(false);
    }
    hkHideWindow.OnChange = [this] { hkHideWindowChange(); };
    hkTrayWindow.OnChange = [this] { hkTrayWindowChange(); };
    hkAppMenu.OnChange = [this] { hkAppMenuChange(); };
    hkShowLast.OnChange = [this] { hkShowLastChange(); };
    BtnSetHideKey.OnClick = [this] { BtnSetHideKeyClick(); };
    BtnSetTrayHotkey.OnClick = [this] { BtnSetTrayHotkeyClick(); };
    BtnSetAppMenuKey.OnClick = [this] { BtnSetAppMenuKeyClick(); };
    BtnSetShowLastKey.OnClick = [this] { BtnSetShowLastKeyClick(); };
}

// The options page, the "More" page, the button panel and the status bar.
void TFrmOxmereMain::LayOutOtherControls() {
    Place(GroupBox1, &TabSheet2, 10, 10, 259, 95);
    Place(chkDisplayIconInSystemTray, &GroupBox1, 10, 10, 159, 17);
    chkDisplayIconInSystemTray.SetCaption(u"Display icon in system tray");
    Place(chkAutoStart, &GroupBox1, 10, 35, 224, 17);
    chkAutoStart.SetCaption(u"Automatically start with windows startup");
    Place(chkExitRestoreWindow, &GroupBox1, 10, 60, 231, 17);
    chkExitRestoreWindow.SetCaption(u"Restore hidden windows when program exit");
    chkDisplayIconInSystemTray.OnClick = [this] { chkDisplayIconInSystemTrayClick(); };
    chkAutoStart.OnClick = [this] { chkAutoStartClick(); };
    chkExitRestoreWindow.OnClick = [this] { chkExitRestoreWindowClick(); };

    Place(GroupBox5, &TabSheet3, 10, 10, 259, 50);
    Place(chkMinimizeButtonToTray, &GroupBox5, 10, 10, 240, 30);
    chkMinimizeButtonToTray.SetCaption(u"Right-click on a minimise button hides to system tray");
    chkMinimizeButtonToTray.WordWrap = true;
    chkMinimizeButtonToTray.OnClick = [this] { chkMinimizeButtonToTrayClick(); };
    RulesPage.Place(TabSheet3, Controls);

    Place(Panel2, nullptr, 0, 249, 303, 44);
    Place(Button1, &Panel2, 220, 10, 75, 25);
    Button1.SetCaption(u"Hide");
    Button1.OnClick = [this] { Button1Click(); };
    Place(StatusBar1, nullptr, 0, 293, 303, 19);
}

void TFrmOxmereMain::BuildMainMenu() {
    File1 = st.Add(Item("File1", u"File"));
    Exit2 = File1->Add(Item("Exit2", u"Exit"));
    Exit2->Command = kCmdExit;
    Exit2->OnClick = [this](ui::TMenuItem&) { Exit1Click(); };
    Help1 = st.Add(Item("Help1", u"Help"));
    HelpTopic1 = Help1->Add(Item("HelpTopic1", u"Help Topic"));
    HelpTopic1->Command = kCmdHelpTopic;
    HelpTopic1->OnClick = [this](ui::TMenuItem&) { HelpTopic1Click(); };
    Help1->Add(Item("N3", u"-"));
    Abuot1 = Help1->Add(Item("Abuot1", u"About"));
    Abuot1->Command = kCmdAbout;
    Abuot1->OnClick = [this](ui::TMenuItem&) { Abuot1Click(); };
}

void TFrmOxmereMain::BuildTrayMenu() {
    TrayIcon1.Hint = u"Oxmere";
    TrayIcon1.PopupMenu = &pmnuTray;
    TrayIcon1.OnDblClick = [this] { TrayIcon1DblClick(); };
    pmnuTray.Images = &imglistWindowsIcon;
    pmnuTray.OnPopup = [this] { pmnuTrayPopup(); };
    ui::TMenuItem& m = pmnuTray.Items;
    HideAllWindows1 = m.Add(Item("HideAllWindows1", u"Show/Hide All Windows", 1));
    HideAllWindows1->OnClick = [this](ui::TMenuItem& s) { HideAllWindows1Click(s); };
    HideDesktopIcons1 = m.Add(Item("HideDesktopIcons1", u"Show/Hide Desktop Icons", 1));
    HideDesktopIcons1->OnClick = [this](ui::TMenuItem& s) { HideDesktopIcons1Click(s); };
    HideTaskBar1 = m.Add(Item("HideTaskBar1", u"Show/Hide Task Bar", 1));
    HideTaskBar1->OnClick = [this](ui::TMenuItem& s) { HideTaskBar1Click(s); };
    N2 = m.Add(Item("N2", u"-"));
    PmnuVisibledWindows =
        m.Add(Item("PmnuVisibledWindows", u"-- Visibled Windows List  (click to hide) --"));
    PmnuVisibledWindows->Enabled = false;
    PmnuInvisibledWindows =
        m.Add(Item("PmnuInvisibledWindows", u"-- Invisibled Windows List  (click to show) --"));
    PmnuInvisibledWindows->Enabled = false;
    N1 = m.Add(Item("N1", u"-"));
    Donothing1 = m.Add(Item("Donothing1", u"Show Main Window"));
    Donothing1->OnClick = [this](ui::TMenuItem&) { Donothing1Click(); };
    Exit1 = m.Add(Item("Exit1", u"Exit Program"));
    Exit1->OnClick = [this](ui::TMenuItem&) { Exit1Click(); };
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
        if (AppSettings().ExitRestoreWindow()) RestoreAllHiddenWindows();
        else LeaveHiddenWindowsHidden();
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

// ---- options -------------------------------------------------------------------------------

void TFrmOxmereMain::LoadOptions() {
    auto& s = AppSettings();
    s.SetSystemTray(s.SystemTray());
    s.SetAutoStart(s.AutoStart());
    s.SetExitRestoreWindow(s.ExitRestoreWindow());
    s.SetMinimizeButtonToTray(s.MinimizeButtonToTray());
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
    if (AppSettings().MinimizeButtonToTray())
        hook->Install(Handle());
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
                registered_[row] = hotkeys.RegisterHotKey(Handle(), hk.HotKeyId,
                                                          static_cast<std::uint32_t>(hk.KeyModifiers),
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

void TFrmOxmereMain::RegisterAllHotKeys() {
    bool failed = false;
    for (std::uint8_t row = 0; row < kHotKeyRows; ++row) {
        Text text = ReadShortCutText(HotKeys[row].ValueName);
        if (text.empty()) text = HotKeys[row].DefaultText;
        // A row with no key (the show-last row until one is assigned) takes none.
        if (text.empty()) {
            ShowShortCutInEditor(row, 0);
            continue;
        }
        if (RegisterAppHotKey(row, TextToShortCut(text))) {
            ShowShortCutInEditor(row, TextToShortCut(text));
        } else {
            failed = true;
            ShowShortCutInEditor(row, 0);
        }
    }
    if (failed) ui::Application().MessageBox(MsgHotKeyFailed, WarnningCaption, kWarningBoxFlags);
}

void TFrmOxmereMain::AssignHotKey(ui::THotKey& editor) {
    const TShortCut code = editor.HotKey();
    const auto row = static_cast<std::uint8_t>(editor.Tag & 0xFF);
    if (row < kHotKeyRows && RegisterAppHotKey(row, code))
        StatusBar1.SetPanelText(MsgHotKeySet);
    else
        ui::Application().MessageDlgWarning(MsgHotKeyFailed);
}

void TFrmOxmereMain::ShowShortCutInEditor(int row, TShortCut code) {
    for (ui::TComponent* c : Components) {
        if (std::string_view(c->ClassName()) != hkHideWindow.ClassName()) continue;
        if (c->Tag == row) static_cast<ui::THotKey*>(c)->SetHotKey(code);
    }
}

void TFrmOxmereMain::FormShow() {
    for (int row = 0; row < kHotKeyRows; ++row) {
        Text text = ReadShortCutText(HotKeys[row].ValueName);
        if (text.empty()) text = HotKeys[row].DefaultText;
        ShowShortCutInEditor(row, TextToShortCut(text));
    }
    BtnSetHideKey.SetEnabled(false);
    BtnSetAppMenuKey.SetEnabled(false);
    BtnSetTrayHotkey.SetEnabled(false);
    BtnSetShowLastKey.SetEnabled(false);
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
        TrayIcon1.PopupMenu->Popup(area.right - area.left, area.bottom - area.top);
        if (!menuActivatedWindow_) GiveForegroundBack(before);
    }
    if (matches(3)) ShowWindowHiddenLast();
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

// ---- per-window icons ----------------------------------------------------------------------

void TFrmOxmereMain::WMWindowTrayIcon(std::uint64_t wParam, std::int64_t lParam) {
    HandleWindowTrayIcon(Handle(), wParam, lParam);
}

void TFrmOxmereMain::HideRefused(const Text& title) {
    const Text text = title + MsgHigherRights;
    if (TrayIcon1.ShowBalloonHint(TrayIcon1.Hint, text)) return;
    ui::Application().MessageBox(text, WarnningCaption, kWarningBoxFlags);
}

// ---- tray icon and menu --------------------------------------------------------------------

void TFrmOxmereMain::pmnuTrayPopup() {
    RefreshVisibleWindows();
    imglistWindowsIcon.Clear();
    RemoveWindowItems();
    AddWindowItems(VisibleWindows, PmnuVisibledWindows, &TFrmOxmereMain::VisibleWindowItemClick);
    AddWindowItems(HiddenWindows, PmnuInvisibledWindows, &TFrmOxmereMain::HiddenWindowItemClick);
}

void TFrmOxmereMain::RemoveWindowItems() {
    ui::TMenuItem& items = pmnuTray.Items;
    for (int i = items.Count() - 1; i >= 0; --i)
        if (items.Items(i).Tag == kWindowItemTag) items.Delete(i);
}

void TFrmOxmereMain::AddWindowItems(const TWindowsList& list, ui::TMenuItem* header,
                                    void (TFrmOxmereMain::*handler)(ui::TMenuItem&)) {
    ui::TMenuItem& items = pmnuTray.Items;
    for (int i = 0; i < list.Count(); ++i) {
        const TQvWindow& record = list.Items(i);
        auto item = std::make_unique<ui::TMenuItem>("", record.Caption);
        item->Literal = true;
        // Images go into the list when the menu first draws their item: a long menu draws
        // only the items on screen, and a window's icon may take a message to its program.
        if (record.IconDeferred)
            item->OnGetImage = [w = record.Handle] { return QueryWindowIcon(w); };
        else if (record.Icon != 0)
            item->OnGetImage = [icon = record.Icon] { return icon; };
        item->Tag = kWindowItemTag;
        item->Hint = DecimalText(record.Handle);
        item->OnClick = [this, handler](ui::TMenuItem& sender) { (this->*handler)(sender); };
        items.Insert(items.IndexOf(header) + 1, std::move(item));
    }
}

void TFrmOxmereMain::VisibleWindowItemClick(ui::TMenuItem& sender) {
    HideWindow(ParseDecimal(sender.Hint), true);
}

void TFrmOxmereMain::HiddenWindowItemClick(ui::TMenuItem& sender) {
    const WinHandle w = ParseDecimal(sender.Hint);
    menuActivatedWindow_ = true;
    RestoreWindowFromTray(w, Handle());
    // A window held twice is listed twice: one click forgets both.
    ForgetHiddenWindow(w);
}

// A toggle item's Tag is its state: 1, the next click hides; 0, it shows. The state flips
// whatever the action found; any other Tag does nothing.
void TFrmOxmereMain::Toggle(ui::TMenuItem& sender, const std::function<void(bool shown)>& act) {
    if (sender.Tag == 1) {
        act(false);
        sender.Tag = 0;
    } else if (sender.Tag == 0) {
        act(true);
        sender.Tag = 1;
    }
}

void TFrmOxmereMain::HideAllWindows1Click(ui::TMenuItem& sender) {
    Toggle(sender, [](bool shown) { shown ? RestoreAllHiddenWindows() : HideAllVisibleWindows(); });
}

void TFrmOxmereMain::HideDesktopIcons1Click(ui::TMenuItem& sender) {
    Toggle(sender, [](bool shown) { SetShellWindowShown(shown, u"Progman"); });
}

void TFrmOxmereMain::HideTaskBar1Click(ui::TMenuItem& sender) {
    Toggle(sender, [](bool shown) { SetShellWindowShown(shown, u"Shell_TrayWnd"); });
}

void TFrmOxmereMain::BringUp() {
    if (Peer && !Peer->IsVisible()) {
        menuActivatedWindow_ = true;
        Peer->ShowForm();
    }
}

void TFrmOxmereMain::Donothing1Click() { BringUp(); }
void TFrmOxmereMain::TrayIcon1DblClick() { BringUp(); }

}  // namespace oxm
