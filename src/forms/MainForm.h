#pragma once
// The main window: settings dialog, owner of the tray icon and its menu, and the one window
// that receives hotkeys, per-window icon notifications and the end of the session.
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "forms/FinderForm.h"
#include "forms/RulesPage.h"
#include "hotkeys/ShortCut.h"
#include "settings/HotKeyTable.h"
#include "ui/Components.h"

namespace oxm {

// What only the real window can do.
class FormPeer {
  public:
    virtual ~FormPeer() = default;
    virtual WinHandle Handle() = 0;
    virtual bool IsVisible() = 0;
    // Shows the window (centred the first time), activates it and gives it the focus.
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;
    virtual void SetCaption(const Text& caption) = 0;
    // The control that has the keyboard focus while the window is in the foreground.
    virtual ui::TControl* FocusedControl() { return nullptr; }
};

class TFrmOxmereMain {
  public:
    TFrmOxmereMain();
    ~TFrmOxmereMain();
    TFrmOxmereMain(const TFrmOxmereMain&) = delete;
    TFrmOxmereMain& operator=(const TFrmOxmereMain&) = delete;

    FormPeer* Peer = nullptr;
    WinHandle Handle() const { return Peer ? Peer->Handle() : 0; }
    Text Caption = u"Oxmere";
    // Opens the About box modally; set by the window layer.
    std::function<void()> ShowAboutBox;

    // Components, in the order the form owns them.
    ui::TPanel Panel1{"Panel1"};  // the area above the "Hide" button, holding the pages
    ui::TPageControl PageControl1{"PageControl1"};  // the tabs
    ui::TPanel TabSheet1{"TabSheet1"};              // page "Hotkey Setting"
    ui::TGroupBox GroupBox2{"GroupBox2"};           // "Quick hide current windows"
    ui::THotKey hkHideWindow{"hkHideWindow"};
    ui::TButton BtnSetHideKey{"BtnSetHideKey"};
    ui::TGroupBox GroupBox4{"GroupBox4"};  // "Hide to system tray"
    ui::THotKey hkTrayWindow{"hkTrayWindow"};
    ui::TButton BtnSetTrayHotkey{"BtnSetTrayHotkey"};
    ui::TGroupBox GroupBox3{"GroupBox3"};  // "Show program menu"
    ui::THotKey hkAppMenu{"hkAppMenu"};
    ui::TButton BtnSetAppMenuKey{"BtnSetAppMenuKey"};
    ui::TGroupBox GroupBox6{"GroupBox6"};  // "Show the window hidden last"
    ui::THotKey hkShowLast{"hkShowLast"};
    ui::TButton BtnSetShowLastKey{"BtnSetShowLastKey"};
    ui::TGroupBox GroupBox7{"GroupBox7"};  // "Find a window"
    ui::THotKey hkFind{"hkFind"};
    ui::TButton BtnSetFindKey{"BtnSetFindKey"};
    ui::TPanel TabSheet2{"TabSheet2"};     // page "Advanced"
    ui::TGroupBox GroupBox1{"GroupBox1"};  // frame of the three options
    ui::TCheckBox chkDisplayIconInSystemTray{"chkDisplayIconInSystemTray"};
    ui::TCheckBox chkAutoStart{"chkAutoStart"};
    ui::TCheckBox chkExitRestoreWindow{"chkExitRestoreWindow"};
    ui::TPanel TabSheet3{"TabSheet3"};     // page "More"
    ui::TGroupBox GroupBox5{"GroupBox5"};  // frame of the minimise-button option
    ui::TCheckBox chkMinimizeButtonToTray{"chkMinimizeButtonToTray"};
    ui::TPanel Panel2{"Panel2"};     // the strip at the bottom, holding "Hide"
    ui::TButton Button1{"Button1"};  // "Hide": hides the settings window
    ui::TStatusBar StatusBar1{"StatusBar1"};
    ui::TMenuItem st{"st"};                // the main menu bar
    ui::TTrayIcon TrayIcon1{"TrayIcon1"};  // the program's own notification icon
    ui::TPopupMenu pmnuTray{"pmnuTray"};   // the program menu (tray icon and hotkey)
    ui::TImageList imglistWindowsIcon{"imglistWindowsIcon"};  // window icons of pmnuTray
    std::vector<ui::TComponent*> Components;
    std::vector<ui::TControl*> Controls;  // the on-screen ones, parents before children
    // The hide rules' list and buttons on the page "More", and the rules at work.
    TRulesPage RulesPage{*this};
    // The window finder; its window is made when it opens.
    TFinderForm Finder;

    // Main menu items.
    ui::TMenuItem* File1 = nullptr;       // "File"
    ui::TMenuItem* Exit2 = nullptr;       // "File > Exit"
    ui::TMenuItem* Help1 = nullptr;       // "Help"
    ui::TMenuItem* HelpTopic1 = nullptr;  // "Help > Help Topic"
    ui::TMenuItem* Abuot1 = nullptr;      // "Help > About"
    // Tray menu items.
    ui::TMenuItem* HideAllWindows1 = nullptr;
    ui::TMenuItem* HideDesktopIcons1 = nullptr;
    ui::TMenuItem* HideTaskBar1 = nullptr;
    ui::TMenuItem* N2 = nullptr;                     // separator
    ui::TMenuItem* PmnuVisibledWindows = nullptr;    // header over the windows that can be hidden
    ui::TMenuItem* PmnuInvisibledWindows = nullptr;  // header over the hidden windows
    ui::TMenuItem* N1 = nullptr;                     // separator
    ui::TMenuItem* FindWindow1 = nullptr;            // "Find Window..."
    ui::TMenuItem* Donothing1 = nullptr;             // "Show Main Window"
    ui::TMenuItem* Exit1 = nullptr;                  // "Exit Program"

    // Start-up and every way out.
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void Button1Click();
    void Exit1Click();
    // The session is ending: hide, agree, end. Answers the message's result.
    std::intptr_t WMQueryEndSession();

    // The settings key cannot be opened: said in the status bar, and once in a box when the
    // window is not shown.
    void TellSettingsUnsaved(bool shown);

    // Options.
    void LoadOptions();
    void ApplyOptions();
    void chkAutoStartClick();
    void chkDisplayIconInSystemTrayClick();
    void chkExitRestoreWindowClick();
    void chkMinimizeButtonToTrayClick();
    // Hooks afresh while the option is on (a hook the system took away comes back), unhooks
    // while it is off.
    void ApplyMinimizeButtonHook();
    // A right-click on a window's minimise button, swallowed by the hook: hides that window to
    // a tray icon of its own when the listing rules allow it.
    void WMMinimizeButtonToTray(std::uint64_t wParam);
    void HelpTopic1Click();
    void Abuot1Click();

    // Hotkeys.
    bool RegisterAppHotKey(std::uint8_t row, TShortCut code);
    void RegisterAllHotKeys();
    void AssignHotKey(ui::THotKey& editor);
    void ShowShortCutInEditor(int row, TShortCut code);
    void FormShow();
    void BtnSetHideKeyClick() { AssignHotKey(hkHideWindow); }
    void BtnSetTrayHotkeyClick() { AssignHotKey(hkTrayWindow); }
    void BtnSetAppMenuKeyClick() { AssignHotKey(hkAppMenu); }
    void BtnSetShowLastKeyClick() { AssignHotKey(hkShowLast); }
    void BtnSetFindKeyClick() { AssignHotKey(hkFind); }
    void hkHideWindowChange() { BtnSetHideKey.SetEnabled(true); }
    void hkTrayWindowChange() { BtnSetTrayHotkey.SetEnabled(true); }
    void hkAppMenuChange() { BtnSetAppMenuKey.SetEnabled(true); }
    void hkShowLastChange() { BtnSetShowLastKey.SetEnabled(true); }
    void hkFindChange() { BtnSetFindKey.SetEnabled(true); }
    void WMHotKey(std::int64_t lParam);
    // Shows the newest hidden window still hidden, as its item in the menu would.
    void ShowWindowHiddenLast();

    // Per-window icons.
    void WMWindowTrayIcon(std::uint64_t wParam, std::int64_t lParam);
    // A window that refused to be hidden (its program has higher rights): a balloon on the
    // tray icon, or a message box when the icon is not shown.
    void HideRefused(const Text& title);

    // Tray icon and menu.
    void pmnuTrayPopup();
    void RemoveWindowItems();
    void AddWindowItems(const class TWindowsList& list, ui::TMenuItem* header,
                        void (TFrmOxmereMain::*handler)(ui::TMenuItem&));
    void VisibleWindowItemClick(ui::TMenuItem& sender);
    void HiddenWindowItemClick(ui::TMenuItem& sender);
    void HideAllWindows1Click(ui::TMenuItem& sender);
    void HideDesktopIcons1Click(ui::TMenuItem& sender);
    void HideTaskBar1Click(ui::TMenuItem& sender);
    void Donothing1Click();
    // Opens the window finder; Esc in it gives the focus back to `before`.
    void FindWindow1Click();
    void TrayIcon1DblClick();

  private:
    // The image each window's item showed at the last opening, -1 where its look-up found
    // none: the next opening draws that at once and checks it once the menu is on screen.
    static constexpr int kUnknownImage = -2;
    std::vector<std::pair<WinHandle, int>> knownImages_;
    std::size_t nextKnown_ = 0;
    int KnownImage(WinHandle window);

    // Building the form, in the order the constructor runs them; the controls go into
    // Controls in the layout's order, parents before children.
    void Place(ui::TControl& c, ui::TControl* parent, int left, int top, int width, int height);
    void LayOutPages();
    void LayOutHotKeyPage();
    void LayOutOtherControls();
    void BuildMainMenu();
    void BuildTrayMenu();
    void BringUp();
    void GiveForegroundBack(WinHandle window);
    // Set by a menu command that shows and activates a window of its own accord.
    bool menuActivatedWindow_ = false;
    // The window in front before the hotkey opened the menu, 0 when the menu opened otherwise.
    WinHandle menuBefore_ = 0;
    static void Toggle(ui::TMenuItem& sender, const std::function<void(bool shown)>& act);
    // Whether each row holds a registration of ours right now.
    std::array<bool, kHotKeyRows> registered_{};
    bool settingsUnsavedTold_ = false;
};

}  // namespace oxm
