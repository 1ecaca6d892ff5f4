// The main form's layout: its pages, controls and menus.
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

namespace oxm {

using mainform::Item;

// Every control of the form goes through here, so Controls ends up holding them in the order they
// were placed. A null parent marks a top-level part of the form: both panels and the status bar.
void TFrmOxmereMain::Place(ui::TControl& c, ui::TControl* parent, int l, int t, int w, int h) {
    c.Parent = parent;
    c.SetBounds(l, t, w, h);
    Controls.push_back(&c);
}

void TFrmOxmereMain::LayOutPages() {
    Place(Panel1, nullptr, 0, 0, 303, 297);
    // The tab sheets that follow get zero bounds. Assigning Pages afterwards fixes the tab order
    // as Hotkey Setting, Advanced, More.
    Place(PageControl1, &Panel1, 10, 10, 287, 278);
    Place(TabSheet1, &PageControl1, 0, 0, 0, 0);
    TabSheet1.SetCaption(u"Hotkey Setting");
    Place(TabSheet2, &PageControl1, 0, 0, 0, 0);
    TabSheet2.SetCaption(u"Advanced");
    Place(TabSheet3, &PageControl1, 0, 0, 0, 0);
    TabSheet3.SetCaption(u"More");
    PageControl1.Pages = {&TabSheet1, &TabSheet2, &TabSheet3};
}

void TFrmOxmereMain::LayOutHotKeyPage() {
    // One row ties a group box to its shortcut editor, its Assign button and the shortcut the
    // editor starts with. An initial value of 0 leaves the editor empty, as for the last two rows.
    struct Row {
        ui::TGroupBox& box;
        const char16_t* caption;
        int top;
        ui::THotKey& editor;
        int editorTop;
        ui::TButton& button;
        TShortCut initial;
    };
    // Five rows: the boxes are spaced closer than three once were, and the window is taller.
    Row rows[] = {
        {GroupBox2, u"Quick hide current windows", 6, hkHideWindow, 20, BtnSetHideKey, 115},
        {GroupBox4, u"Hide to system tray", 54, hkTrayWindow, 20, BtnSetTrayHotkey, 114},
        {GroupBox3, u"Show program menu", 102, hkAppMenu, 20, BtnSetAppMenuKey, 113},
        {GroupBox6, u"Show the window hidden last", 150, hkShowLast, 20, BtnSetShowLastKey, 0},
        {GroupBox7, u"Find a window", 198, hkFind, 20, BtnSetFindKey, 0},
    };
    // Each box is 46 pixels tall and starts 48 below the one before (6, 54, 102, 150, 198), which
    // leaves a 2-pixel gap. All of them share the same inner layout.
    for (int i = 0; i < kHotKeyRows; ++i) {
        Row& r = rows[i];
        Place(r.box, &TabSheet1, 10, r.top, 259, 46);
        r.box.SetCaption(r.caption);
        Place(r.editor, &r.box, 10, r.editorTop, 158, 19);
        // The editor and the button of a row get the same Tag, its index in rows: 0 for the hide
        // key through 4 for the find key.
        r.editor.Tag = i;
        r.editor.Hint = u"press a key";
        r.editor.SetHotKey(r.initial);
        Place(r.button, &r.box, 174, 17, 75, 25);
        r.button.Tag = i;
        r.button.SetCaption(u"Assign");
        // Every Assign button starts disabled, whatever the editor was given above.
        r.button.SetEnabled(false);
    }
    // Each editor and button is wired to its own handler, so the Tags set above are not needed to
    // tell the rows apart.
    hkHideWindow.OnChange = [this] { hkHideWindowChange(); };
    hkTrayWindow.OnChange = [this] { hkTrayWindowChange(); };
    hkAppMenu.OnChange = [this] { hkAppMenuChange(); };
    hkShowLast.OnChange = [this] { hkShowLastChange(); };
    hkFind.OnChange = [this] { hkFindChange(); };
    BtnSetHideKey.OnClick = [this] { BtnSetHideKeyClick(); };
    BtnSetTrayHotkey.OnClick = [this] { BtnSetTrayHotkeyClick(); };
    BtnSetAppMenuKey.OnClick = [this] { BtnSetAppMenuKeyClick(); };
    BtnSetShowLastKey.OnClick = [this] { BtnSetShowLastKeyClick(); };
    BtnSetFindKey.OnClick = [this] { BtnSetFindKeyClick(); };
}

// The options page, the "More" page, the button panel and the status bar.
void TFrmOxmereMain::LayOutOtherControls() {
    Place(GroupBox1, &TabSheet2, 10, 10, 259, 95);
    // The three options sit 25 pixels apart (tops 10, 35, 60) in a box 95 tall.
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
    // The box is 30 pixels tall and word wrap is on, so this long caption can take two lines
    // within 240 pixels.
    Place(chkMinimizeButtonToTray, &GroupBox5, 10, 10, 240, 30);
    chkMinimizeButtonToTray.SetCaption(u"Right-click on a minimise button hides to system tray");
    chkMinimizeButtonToTray.WordWrap = true;
    chkMinimizeButtonToTray.OnClick = [this] { chkMinimizeButtonToTrayClick(); };
    RulesPage.Place(TabSheet3, Controls);

    // The top-level parts stack without gaps at a common width of 303. Panel1 spans 0 to 297,
    // Panel2 spans 297 to 341, and the status bar spans 341 to 360.
    Place(Panel2, nullptr, 0, 297, 303, 44);
    Place(Button1, &Panel2, 220, 10, 75, 25);
    Button1.SetCaption(u"Hide");
    Button1.OnClick = [this] { Button1Click(); };
    Place(StatusBar1, nullptr, 0, 341, 303, 19);
}

// Items are added depth-first as File, Exit, Help, Help Topic, separator, About. At positions 0 to
// 5 from 0x100 these would be 0x100 to 0x105. The fixed ids Exit 0x101, Help Topic 0x103 and About
// 0x105 are the same numbers their positions give.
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
    // Tag 1 starts each toggle in the state where its first click hides.
    HideAllWindows1 = m.Add(Item("HideAllWindows1", u"Show/Hide All Windows", 1));
    HideAllWindows1->OnClick = [this](ui::TMenuItem& s) { HideAllWindows1Click(s); };
    HideDesktopIcons1 = m.Add(Item("HideDesktopIcons1", u"Show/Hide Desktop Icons", 1));
    HideDesktopIcons1->OnClick = [this](ui::TMenuItem& s) { HideDesktopIcons1Click(s); };
    HideTaskBar1 = m.Add(Item("HideTaskBar1", u"Show/Hide Task Bar", 1));
    HideTaskBar1->OnClick = [this](ui::TMenuItem& s) { HideTaskBar1Click(s); };
    N2 = m.Add(Item("N2", u"-"));
    PmnuVisibledWindows =
        m.Add(Item("PmnuVisibledWindows", u"-- Visibled Windows List  (click to hide) --"));
    // Both header items are disabled, so they act only as labels. The window items are inserted
    // under them each time the menu opens.
    PmnuVisibledWindows->Enabled = false;
    PmnuInvisibledWindows =
        m.Add(Item("PmnuInvisibledWindows", u"-- Invisibled Windows List  (click to show) --"));
    PmnuInvisibledWindows->Enabled = false;
    N1 = m.Add(Item("N1", u"-"));
    FindWindow1 = m.Add(Item("FindWindow1", u"Find Window..."));
    FindWindow1->OnClick = [this](ui::TMenuItem&) { FindWindow1Click(); };
    Donothing1 = m.Add(Item("Donothing1", u"Show Main Window"));
    Donothing1->OnClick = [this](ui::TMenuItem&) { Donothing1Click(); };
    Exit1 = m.Add(Item("Exit1", u"Exit Program"));
    Exit1->OnClick = [this](ui::TMenuItem&) { Exit1Click(); };
}

}  // namespace oxm
