// The main window, the program's tray icon and menu, the option boxes and the hotkey editors,
// built for real in this process the way the program's entry composes them, and driven by the
// messages that a user's clicks and keys produce.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "forms/MainForm.h"
#include "forms/MenuCommands.h"
#include "forms/win32/FinderWindow.h"
#include "forms/win32/MainWindow.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32Keyboard.h"
#include "support/ProgramGlobals.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Registry.h"
#include "settings/AppTexts.h"
#include "settings/AutoStart.h"
#include "settings/HotKeyTable.h"
#include "ui/Application.h"
#include "ui/win32/ApplicationWindow.h"
#include "support/TestText.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

using ui::win32::Win32Application;

// The settings key under the current user that these tests read and write. SetUp deletes its whole
// tree and writes AutoStart back as 0, TearDown deletes it again, and StoredDword and StoredText
// read single values from it.
constexpr wchar_t kSettingsKey[] = L"Software\\Qualdrex\\oxmere";
// The two greyed headers of the tray menu, matched by their exact text. ExpectedMenu puts the
// visible-window captions under the first header and the hidden-window captions under the second.
constexpr wchar_t kVisibleHeader[] = L"-- Visibled Windows List  (click to hide) --";
constexpr wchar_t kHiddenHeader[] = L"-- Invisibled Windows List  (click to show) --";

using test::Narrow;
using test::Pump;
using test::WaitFor;

// Widens each UTF-16 unit to one wchar_t. On Windows wchar_t is 16 bits, so the text is unchanged.
// The tests use it to compare the catalogue's message texts with what a shown box holds.
std::wstring Wide(const Text& t) { return std::wstring(t.begin(), t.end()); }

// ---- modal loops ----------------------------------------------------------------------------

// Menus and message boxes run their own loop on this thread, so the test acts from a 10 ms
// thread timer that those loops dispatch.
struct Session {
    // Called on each timer tick until it answers true, which sets done. timedOut is set once
    // deadline, a GetTickCount64 value, has passed.
    std::function<bool()> step;
    bool done = false;
    bool timedOut = false;
    ULONGLONG deadline = 0;
};
// The session that Tick acts on. RunWithTimer saves the previous pointer and restores it
// afterwards, so a session started inside another one leaves the outer one in place when it ends.
Session* g_session = nullptr;

// A visible top-level window of this thread with the class name.
HWND ThreadWindow(const wchar_t* className) {
    // The search state travels through the LPARAM because the callback must convert to a plain
    // function pointer and so cannot capture.
    struct Search {
        const wchar_t* className;
        HWND found;
    } search{className, nullptr};
    // Only top-level windows of this thread are walked. The callback returns FALSE at the first
    // match, which stops the walk.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(lp);
            // A class name longer than 63 characters would be cut short here; the names searched
            // for are all short.
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            // Hidden windows are passed over, so only a menu or box that is on screen counts as
            // open.
            if (!IsWindowVisible(w) || std::wcscmp(name, s.className) != 0) return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
// "#32768" is the system class of popup menu windows and "#32770" that of dialog boxes, message
// boxes included.
HWND OpenMenuWindow() { return ThreadWindow(L"#32768"); }
HWND OpenBox() { return ThreadWindow(L"#32770"); }

// Posted, not sent, so the box's own loop handles the click after the timer callback has returned.
// Sending it would end the box from inside the tick.
void AnswerBox(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Whatever is left open after the time limit: a fault must end the test, not hang the run.
void CloseEverything() {
    // EndMenu ends this thread's active menu. For a box, the first of OK, No and Cancel that it
    // has is pressed, so a Yes/No box gets No and a plain box gets OK.
    if (OpenMenuWindow()) EndMenu();
    if (HWND box = OpenBox())
        for (int id : {IDOK, IDNO, IDCANCEL})
            if (GetDlgItem(box, id)) {
                AnswerBox(box, id);
                break;
            }
}

// Runs on every 10 ms tick. Once step has answered true it is not called again, but the deadline
// check keeps running. Past the deadline, CloseEverything is repeated on each tick until the open
// loop really ends.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Session& s = *g_session;
    if (!s.done) s.done = s.step();
    if (GetTickCount64() > s.deadline) {
        s.timedOut = true;
        CloseEverything();
    }
}

// The deadline is 20000 ms from now. enter blocks until the loop it opens has ended, so the timer
// is killed and g_session restored only then. The returned copy carries done and timedOut for the
// caller to judge.
Session RunWithTimer(const std::function<void()>& enter, std::function<bool()> step) {
    Session s;
    s.step = std::move(step);
    s.deadline = GetTickCount64() + 20000;
    Session* outer = std::exchange(g_session, &s);
    // A timer with no window and id 0 is a new thread timer. Any message loop on this thread that
    // dispatches WM_TIMER calls Tick, including the modal loops of menus and message boxes.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, Tick);
    enter();
    KillTimer(nullptr, timer);
    g_session = outer;
    return s;
}

// Runs `enter`, which comes back when the modal loop it opens has ended; `step` is called on
// every tick until it answers true.
::testing::AssertionResult Drive(const std::function<void()>& enter, std::function<bool()> step) {
    // The two failures keep a hang (the deadline passed) apart from a loop that closed on its own
    // before step answered true.
    const Session s = RunWithTimer(enter, std::move(step));
    if (s.timedOut)
        return ::testing::AssertionFailure() << "the modal loop was still open after 20 s";
    if (!s.done)
        return ::testing::AssertionFailure() << "the modal loop ended before the script did";
    return ::testing::AssertionSuccess();
}

// Reads at most 511 characters; a longer text comes back cut short.
std::wstring TextOf(HWND w) {
    wchar_t text[512] = {};
    GetWindowTextW(w, text, 512);
    return text;
}

// The texts of a message box's static controls, joined.
std::wstring BoxText(HWND box) {
    // Collects every Static child of the box in window order and joins their texts with no
    // separator.
    std::wstring all;
    for (HWND c = FindWindowExW(box, nullptr, L"Static", nullptr); c;
         c = FindWindowExW(box, c, L"Static", nullptr))
        all += TextOf(c);
    return all;
}

struct SeenBox {
    std::wstring caption, text;
    HWND owner = nullptr;
    int defaultId = 0;  // the button drawn as the default one
};

// Gives the first of OK, Cancel, Yes and No whose button type is BS_DEFPUSHBUTTON, or 0 when none
// is. BS_TYPEMASK keeps the other style bits out of the comparison.
int DefaultButton(HWND box) {
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (HWND b = GetDlgItem(box, id);
            b && (GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return id;
    return 0;
}

// The box is described before it is answered, because answering ends the box and its controls go
// with it.
SeenBox Describe(HWND box) {
    return {TextOf(box), BoxText(box), GetWindow(box, GW_OWNER), DefaultButton(box)};
}

// Runs `enter`, answers every message box that comes up meanwhile with `answer`, and reports them.
std::vector<SeenBox> BoxesDuring(const std::function<void()>& enter, int answer = IDOK) {
    // `last` keeps one box from being recorded twice on later ticks. Each box is pressed
    // synchronously with BM_CLICK on the `answer` button. If the box has no such button,
    // GetDlgItem gives null, nothing is pressed, and only the deadline closes it.
    std::vector<SeenBox> seen;
    HWND last = nullptr;
    const Session s = RunWithTimer(enter, [&] {
        HWND box = OpenBox();
        if (box && box != last) {
            last = box;
            seen.push_back(Describe(box));
            SendMessageW(GetDlgItem(box, answer), BM_CLICK, 0, 0);
        }
        return false;
    });
    // step never answers true, so done is never set; only a timeout counts as a failure here.
    EXPECT_FALSE(s.timedOut);
    return seen;
}

// ---- the open menu --------------------------------------------------------------------------

struct MenuEntry {
    std::wstring text;
    UINT state = 0;
};

// MN_GETHMENU gets the menu handle from the open popup window. Without one, count is -1, the loop
// does not run and the list comes back empty. Separators read as empty text.
std::vector<MenuEntry> ReadMenu(HWND menuWindow) {
    std::vector<MenuEntry> entries;
    auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : -1;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        entries.push_back({text, GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)});
    }
    return entries;
}

// Key-down carries a repeat count of 1. Key-up sets the previous-state and transition bits, the
// form a real key release has. Both are posted, so the menu's loop reads them in order once the
// tick returns.
void Key(HWND w, WPARAM vk) {
    PostMessageW(w, WM_KEYDOWN, vk, 1);
    PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
}

// As the menu shows it: an ampersand doubled, so it is not read as an accelerator.
std::wstring Escaped(const Text& caption) {
    // For example, a title "A&B" becomes "A&&B", the form the menu item text holds.
    std::wstring s;
    for (char16_t c : caption) {
        if (c == u'&') s += L'&';
        s += static_cast<wchar_t>(c);
    }
    return s;
}

// The whole menu as the catalogues say it must read when it opens.
std::vector<std::wstring> ExpectedMenu() {
    // Each catalogue is read from its highest index down, so its last item comes first in the
    // menu. With "Hidden first" hidden before "Hidden second", the menu lists "Hidden second"
    // above "Hidden first".
    std::vector<std::wstring> m = {L"Show/Hide All Windows", L"Show/Hide Desktop Icons",
                                   L"Show/Hide Task Bar", L"", kVisibleHeader};
    for (int i = VisibleWindows.Count() - 1; i >= 0; --i)
        m.push_back(Escaped(VisibleWindows.Items(i).Caption));
    m.push_back(kHiddenHeader);
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i)
        m.push_back(Escaped(HiddenWindows.Items(i).Caption));
    // A separator reads as empty text, so the two empty strings here match the two separators
    // around the window lists.
    for (const wchar_t* t : {L"", L"Find Window...", L"Show Main Window", L"Exit Program"})
        m.push_back(t);
    return m;
}

// ---- registry and notification area ---------------------------------------------------------

std::optional<DWORD> StoredDword(const wchar_t* name) {
    // RRF_RT_REG_DWORD accepts only a DWORD value, so a missing value or one of another type gives
    // nullopt. An EXPECT_EQ of nullopt against a number then fails.
    DWORD v = 0, size = sizeof(v);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &v, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return v;
}

// size is in bytes, as RegGetValueW wants. A missing value gives "<missing>", which matches no key
// name a test expects.
std::wstring StoredText(const wchar_t* name) {
    wchar_t text[256] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return L"<missing>";
    return text;
}

// A modification that changes nothing succeeds exactly for an icon that is there.
bool TrayIconThere(HWND owner) {
    // The flags are left at zero, so NIM_MODIFY changes nothing. The owner window and uID alone
    // pick out the icon, and the call fails when no such icon exists.
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = owner;
    nid.uID = Win32Application::kTrayIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

// ---- fixture --------------------------------------------------------------------------------

class MainWindowTest : public ::testing::Test {
  protected:
    // Runs in a fixed order. First a settings key with AutoStart off, then fresh globals and a
    // platform built on the real registry and keyboard, then the common control classes. Only
    // after that come the application window, the form and the main window, and last the form's
    // creation.
    void SetUp() override {
        // Starts from no stored settings at all, so each option comes up at the value the program
        // gives it when nothing is stored.
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        // Stored off, so the start leaves the start-with-Windows entry alone.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD off = 0;
        RegSetValueExW(key, L"AutoStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                       sizeof(off));
        RegCloseKey(key);

        // Globals are reset before the new platform is installed, so nothing left by an earlier
        // test reaches this one.
        test::ResetProgramGlobals();
        services_.SetRegistry(&registry_);
        services_.SetKeyboard(&keyboard_);
        SetPlatform(services_.MakePlatform());
        // The test program's own file path stands as the program's path.
        SetProgramPath(ModuleFileName());
        // The window classes for tabs, list views, status bars, hotkey editors and tooltips must
        // be registered before the form's controls are created.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                  ICC_BAR_CLASSES | ICC_HOTKEY_CLASS |
                                                  ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);

        // The application window comes first. SetApplicationWindow takes its handle, and
        // MainWindow is built on both it and the form.
        app_ = std::make_unique<Win32Application>(GetModuleHandleW(nullptr));
        ui::Application().Peer = app_.get();
        SetApplicationWindow(FromHwnd(app_->Hwnd()));
        form_ = std::make_unique<TFrmOxmereMain>();
        window_ = std::make_unique<MainWindow>(*form_, *app_);
        // FormCreate runs under ui::Guarded and inside BoxesDuring. Any box it raises, an error
        // box included, is answered and recorded instead of blocking SetUp.
        const auto boxes = BoxesDuring([&] { ui::Guarded([&] { form_->FormCreate(); }); });
        // The streamed text is built only when the assertion fails, and then boxes has at least
        // one entry.
        ASSERT_TRUE(boxes.empty()) << "a box came up at creation: " << Narrow(boxes[0].text);
    }

    // Tears down in reverse. Per-window tray icons go first, the main window before the
    // application and its peer, and the form last because the other two point into it. Then the
    // globals, the scratch windows, the settings tree and the platform.
    void TearDown() override {
        RemoveAllWindowTrayIcons();
        // The tray icon's peer belongs to the application window and points into the form.
        window_.reset();
        ui::Application().Peer = nullptr;
        app_.reset();
        form_.reset();
        test::ResetProgramGlobals();
        for (HWND w : targets_) DestroyWindow(w);
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        SetPlatform(Platform{});
    }

    HWND Main() const { return window_->Hwnd(); }
    // Maps a form control to the native window that MainWindow created for it.
    HWND Control(const ui::TControl& c) const { return window_->ControlWindow(c); }

    // A visible top-level scratch window. It is recorded so TearDown destroys it even when the
    // test stops early.
    HWND Target(const wchar_t* title) {
        HWND w = test::MakeScratchWindow(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        targets_.push_back(w);
        return w;
    }

    // TCM_SETCURSEL does not send TCN_SELCHANGE by itself, so the notification is sent to the tab
    // control's parent as a click would send it. Without it the form would not switch pages.
    void ShowPage(int index) {
        HWND tab = Control(form_->PageControl1);
        SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        // The header's fields are the sender, its control id and the notification code.
        NMHDR hdr{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(GetParent(tab), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }

    bool Checked(const ui::TCheckBox& c) const {
        // BM_GETCHECK reads the native box, not the form's own state, so a test sees what the user
        // would see.
        return SendMessageW(Control(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // registry_ and keyboard_ are declared before services_, which holds their addresses, so they
    // are destroyed after it.
    Win32Registry registry_;
    Win32Keyboard keyboard_;
    Win32PlatformServices services_;
    std::unique_ptr<Win32Application> app_;
    std::unique_ptr<TFrmOxmereMain> form_;
    std::unique_ptr<MainWindow> window_;
    // The scratch windows made by Target, destroyed in TearDown.
    std::vector<HWND> targets_;
};

// ---- the tray menu --------------------------------------------------------------------------

TEST_F(MainWindowTest, MenuKeyListsWindowsUnderTheirHeadersAndShowsAHiddenOneAgain) {
    // "A&B" checks that an ampersand is shown doubled, and "-" that a title of a single hyphen
    // stays an ordinary item and does not become a separator.
    Target(L"A&B");
    Target(L"-");
    HWND first = Target(L"Hidden first");
    HWND second = Target(L"Hidden second");
    HideWindow(FromHwnd(first), true);
    HideWindow(FromHwnd(second), true);
    // The menu is opened only once both windows are gone from the screen, so both are listed under
    // the hidden header.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(first) && !IsWindowVisible(second); }));

    std::vector<MenuEntry> seen;
    std::vector<std::wstring> expected;
    // WM_HOTKEY's lParam holds the modifiers in its low word (none) and the key in its high word.
    // F2 opens the tray menu here. SendMessageW returns only when the menu's loop has ended.
    ASSERT_TRUE(Drive([&] { SendMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F2)); },
                      [&] {
                          // Ticks before the menu is on screen do nothing and ask to be called
                          // again.
                          HWND menu = OpenMenuWindow();
                          if (!menu) return false;
                          seen = ReadMenu(menu);
                          expected = ExpectedMenu();
                          // From the bottom: "Exit Program", "Show Main Window", "Find
                          // Window...", then over the separator the lowest hidden-window item.
                          for (int i = 0; i < 4; ++i) Key(menu, VK_UP);
                          Key(menu, VK_RETURN);
                          return true;
                      }));

    // The texts and the expected list are captured inside the tick, while the menu and the
    // catalogues are in the state the menu was built from.
    std::vector<std::wstring> texts;
    for (const MenuEntry& e : seen) texts.push_back(e.text);
    ASSERT_EQ(texts, expected) << "menu items as the catalogues list them";
    // Gives the state of the first item with that text. A missing item is reported and counts as
    // state 0.
    auto at = [&](const std::wstring& text) {
        for (const MenuEntry& e : seen)
            if (e.text == text) return e.state;
        ADD_FAILURE() << "no item " << Narrow(text);
        return 0u;
    };
    EXPECT_TRUE(at(kVisibleHeader) & MF_GRAYED);
    EXPECT_TRUE(at(kHiddenHeader) & MF_GRAYED);
    // "A&&B" is the escaped form in which the menu holds "A&B"; "-" must be neither greyed nor a
    // separator.
    for (const wchar_t* t :
         {L"Show/Hide All Windows", L"Show Main Window", L"Exit Program", L"-", L"A&&B"})
        EXPECT_EQ(at(t) & (MF_GRAYED | MF_SEPARATOR), 0u) << Narrow(t);
    // Index 3 is the separator after the three show/hide commands, the empty string in
    // ExpectedMenu.
    EXPECT_TRUE(seen[3].state & MF_SEPARATOR);
    // Hidden most recently, listed first.
    EXPECT_EQ(texts[texts.size() - 6], L"Hidden second");
    // Counting from the end: Exit Program, Show Main Window, Find Window..., the separator, then
    // "Hidden first" fifth and "Hidden second" sixth.
    EXPECT_EQ(texts[texts.size() - 5], L"Hidden first");

    // The four up-presses stopped on the lowest hidden item, "Hidden first", so only that window
    // is shown again.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(first) != FALSE; }))
        << "the chosen window is shown";
    EXPECT_FALSE(IsWindowVisible(second));
    // The shown window leaves the hidden catalogue, and the other one stays.
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Handle, FromHwnd(second));
}

// A press that comes while the chosen command runs a loop of its own (a message box) acts once
// the command is done: neither inside it nor never.
TEST_F(MainWindowTest, HotkeyPressedWhileAMenuCommandRunsActsAfterIt) {
    // The user's window must be in front, because F4 pressed later hides the window in front.
    HWND user = Target(L"User's window");
    // SetForegroundWindow is retried inside WaitFor, since the system may not grant it at the
    // first attempt.
    ASSERT_TRUE(WaitFor([&] {
        SetForegroundWindow(user);
        return GetForegroundWindow() == user;
    }));
    auto& items = form_->pmnuTray.Items;
    // An item at the end of the tray menu whose click runs a message box, a modal loop, inside the
    // menu command.
    auto asking = std::make_unique<ui::TMenuItem>("Asking", u"Ask");
    asking->OnClick = [](ui::TMenuItem&) { MessageBoxW(nullptr, L"Go on?", L"Asking", MB_OK); };
    items.Insert(items.Count(), std::move(asking));
    bool chose = false, visibleDuringBox = false;
    int ticksSincePress = -1;
    ASSERT_TRUE(Drive([&] { SendMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F2)); },
                      [&] {
                          // On the first tick with the menu open, one up-press from no selection
                          // lands on the last item, which is the inserted one.
                          if (HWND menu = OpenMenuWindow(); menu && !chose) {
                              chose = true;
                              Key(menu, VK_UP);  // the last item
                              Key(menu, VK_RETURN);
                              return false;
                          }
                          // From here on the command's box is open. F4 is posted once, into the
                          // queue the box's loop reads, and ticksSincePress counts the ticks after
                          // it.
                          HWND box = OpenBox();
                          if (!box) return false;
                          if (ticksSincePress < 0) {
                              PostMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F4));
                              ticksSincePress = 0;
                          }
                          // Long enough for the press's own timer to have come round.
                          if (++ticksSincePress < 6) return false;
                          // Read on the sixth tick, roughly 60 ms after the press. The user's
                          // window must still be visible while the box is open.
                          visibleDuringBox = IsWindowVisible(user) != FALSE;
                          AnswerBox(box, IDOK);
                          return true;
                      }));
    EXPECT_TRUE(visibleDuringBox) << "the press acted inside the command";
    // After the box is answered and the command returns, the press must still take effect and hide
    // the window.
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(user); })) << "the press was lost";
    ASSERT_EQ(HiddenWindows.Count(), 1);
    EXPECT_EQ(HiddenWindows.Items(0).Handle, FromHwnd(user));
}

// An item's icon is looked up as the open menu draws it, and drawn from the image list.
TEST_F(MainWindowTest, OpenMenuDrawsEachWindowsIcon) {
    // The window gets the system application icon as its small icon, the icon the menu item is
    // expected to show.
    HWND iconic = Target(L"Iconic");
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    SendMessageW(iconic, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // The handle written in decimal. The test expects the menu item for a window to carry this
    // text as its Hint and finds the item by it.
    const Text hint = [&] {
        std::wstring d = std::to_wstring(FromHwnd(iconic));
        return Text(d.begin(), d.end());
    }();
    IconHandle drawn = 0;
    ASSERT_TRUE(Drive([&] { SendMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F2)); },
                      [&] {
                          HWND menu = OpenMenuWindow();
                          if (!menu) return false;
                          ui::TMenuItem* item = nullptr;
                          for (int i = 0; i < form_->pmnuTray.Items.Count(); ++i)
                              if (form_->pmnuTray.Items.Items(i).Hint == hint)
                                  item = &form_->pmnuTray.Items.Items(i);
                          // ImageIndex stays negative until the open menu has drawn the item, so
                          // the step keeps polling.
                          if (!item || item->ImageIndex < 0) return false;  // not drawn yet
                          // The icon is read from the form's image list at the item's index and
                          // compared with the icon given to the window.
                          drawn = form_->imglistWindowsIcon.Icon(item->ImageIndex);
                          // Escape closes the menu, which lets the hotkey's SendMessageW return.
                          Key(menu, VK_ESCAPE);
                          return true;
                      }));
    EXPECT_EQ(drawn, FromHicon(icon));
}

// The notice for a window of a program with higher rights: a balloon on the tray icon, with
// no box; a box when the icon is not shown.
TEST_F(MainWindowTest, RefusedHideIsABalloonOnTheIconOrElseABox) {
    // With the icon shown the notice is a balloon, so no box may come up at all.
    ASSERT_TRUE(form_->TrayIcon1.Visible());
    EXPECT_TRUE(BoxesDuring([&] { form_->HideRefused(u"Registry Editor"); }).empty());
    form_->TrayIcon1.SetVisible(false);
    // With the icon hidden, the same refusal must raise exactly one box.
    const auto boxes = BoxesDuring([&] { form_->HideRefused(u"Registry Editor"); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              L"Registry Editor runs with higher rights than Oxmere. Start Oxmere as administrator "
              L"to hide it.");
    EXPECT_EQ(boxes[0].caption, L"Warnning");
}

TEST_F(MainWindowTest, TrayIconRightClickOpensTheMenuWhichEscapeDismissesAndShowMainWindowChooses) {
    ASSERT_FALSE(IsWindowVisible(Main()));
    // The callback message carries the icon id in wParam and the mouse message in lParam, the way
    // the shell reports a click on the icon.
    const auto rightClick = [&] {
        SendMessageW(app_->Hwnd(), Win32Application::kTrayCallback, Win32Application::kTrayIconId,
                     WM_RBUTTONUP);
    };
    std::vector<MenuEntry> seen;
    ASSERT_TRUE(Drive(rightClick, [&] {
        HWND menu = OpenMenuWindow();
        if (!menu) return false;
        seen = ReadMenu(menu);
        Key(menu, VK_ESCAPE);
        return true;
    }));
    ASSERT_GE(seen.size(), 9u);
    EXPECT_EQ(seen.front().text, L"Show/Hide All Windows");
    EXPECT_EQ(seen.back().text, L"Exit Program");
    EXPECT_FALSE(IsWindowVisible(Main())) << "dismissed, the menu does nothing";
    // A menu dismissed with Escape leaves the Show/Hide All Windows item's Tag at 1.
    EXPECT_EQ(form_->HideAllWindows1->Tag, 1);

    ASSERT_TRUE(Drive(rightClick, [&] {
        HWND menu = OpenMenuWindow();
        if (!menu) return false;
        // Two up-presses from no selection go to Exit Program, then Show Main Window; Enter picks
        // the latter.
        for (int i = 0; i < 2; ++i) Key(menu, VK_UP);
        Key(menu, VK_RETURN);
        return true;
    }));
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(Main()) != FALSE; }));
}

TEST_F(MainWindowTest, IconComesBackWithANewTaskbarOnlyWhileItIsWanted) {
    // The shell broadcasts this registered message when a new taskbar starts. The name always
    // gives the same message id.
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    HWND app = app_->Hwnd();
    ASSERT_TRUE(TrayIconThere(app));
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = app;
    nid.uID = Win32Application::kTrayIconId;
    // Deleting the icon by hand puts things as a new taskbar would find them, with the icon
    // missing.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
    ASSERT_FALSE(TrayIconThere(app));
    // While the icon is wanted, the application window answers the message by adding the icon
    // again.
    SendMessageW(app, taskbarCreated, 0, 0);
    EXPECT_TRUE(TrayIconThere(app));

    // Switched off (the menu editor holds F2, so no refusal): a new taskbar does not bring it.
    window_->ShowForm();
    // Page 1 is the Advanced page, which holds the tray check box.
    ShowPage(1);
    EXPECT_TRUE(BoxesDuring([&] {
                    SendMessageW(Control(form_->chkDisplayIconInSystemTray), BM_CLICK, 0, 0);
                }).empty());
    EXPECT_FALSE(Checked(form_->chkDisplayIconInSystemTray));
    // The choice is stored at once as 0, and the icon goes away with it.
    EXPECT_EQ(StoredDword(L"SystemTray"), 0u);
    EXPECT_FALSE(TrayIconThere(app));
    SendMessageW(app, taskbarCreated, 0, 0);
    EXPECT_FALSE(TrayIconThere(app));
}

TEST_F(MainWindowTest, TaskbarCreatedBroadcastBringsBackTheIconOfEveryWindowHiddenToTheTray) {
    std::vector<HWND> hidden = {Target(L"Tray one"), Target(L"Tray two"), Target(L"Tray three")};
    // Each window gets its own icon on the main window, with the window's handle value as the icon
    // id.
    for (HWND w : hidden) HideWindowToTray(FromHwnd(w), FromHwnd(Main()));
    // The same no-op NIM_MODIFY check as TrayIconThere, for a per-window icon on the main window.
    auto there = [&](HWND w) {
        NOTIFYICONDATAW nid{};
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = Main();
        nid.uID = static_cast<UINT>(FromHwnd(w));
        return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
    };
    // A new taskbar knows none of them.
    for (HWND w : hidden) {
        ASSERT_TRUE(there(w));
        NOTIFYICONDATAW nid{};
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = Main();
        nid.uID = static_cast<UINT>(FromHwnd(w));
        ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
        ASSERT_FALSE(there(w));
    }
    // Posted to every top-level window, as the shell's own broadcast is, so the result is waited
    // for instead of checked at once.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(WaitFor([&] { return there(hidden[0]) && there(hidden[1]) && there(hidden[2]); }));
    // Each one still shows its own window again.
    SendMessageW(Main(), WM_WINDOWTRAYICON, reinterpret_cast<WPARAM>(hidden[1]), WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(hidden[1]) != FALSE; }));
    // Showing the window removes its icon, while the other two keep theirs.
    EXPECT_FALSE(there(hidden[1]));
    EXPECT_FALSE(IsWindowVisible(hidden[0]) || IsWindowVisible(hidden[2]));
    // Clears the icons that remain; the two windows stay hidden, and only their icons are checked.
    RemoveAllWindowTrayIcons();
    EXPECT_FALSE(there(hidden[0]) || there(hidden[2]));
}

// ---- the options page -----------------------------------------------------------------------

TEST_F(MainWindowTest, UncheckingRestoreOnExitAsksAndOnlyYesStoresIt) {
    window_->ShowForm();
    ShowPage(1);
    HWND box = Control(form_->chkExitRestoreWindow);
    ASSERT_TRUE(IsWindowVisible(box)) << "the Advanced page is shown";
    ASSERT_TRUE(Checked(form_->chkExitRestoreWindow));
    struct Case {
        int answer;
        bool checkedAfter;
        DWORD stored;
    };
    // The cases run in order and share state. "No" keeps the box checked with 1 stored, then "Yes"
    // unchecks it and stores 0.
    for (const Case& c : {Case{IDNO, true, 1}, Case{IDYES, false, 0}}) {
        SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
        // The click runs the confirmation box from inside BM_CLICK, and BoxesDuring answers it
        // with this case's button.
        const auto seen = BoxesDuring([&] { SendMessageW(box, BM_CLICK, 0, 0); }, c.answer);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, L"Warnning");
        EXPECT_EQ(seen[0].text, Wide(MsgConfirmNoRestore));
        // No is the default button, so pressing Enter keeps the setting.
        EXPECT_EQ(seen[0].defaultId, IDNO);
        // The box is owned by the main window, not left without an owner.
        EXPECT_EQ(seen[0].owner, Main());
        EXPECT_EQ(Checked(form_->chkExitRestoreWindow), c.checkedAfter);
        EXPECT_EQ(StoredDword(L"ExitRestoreWindow"), c.stored);
    }
    // Checking it again needs no answer.
    EXPECT_TRUE(BoxesDuring([&] { SendMessageW(box, BM_CLICK, 0, 0); }).empty());
    EXPECT_TRUE(Checked(form_->chkExitRestoreWindow));
    EXPECT_EQ(StoredDword(L"ExitRestoreWindow"), 1u);
}

TEST_F(MainWindowTest, TrayIconCannotBeSwitchedOffWhileTheMenuEditorIsEmpty) {
    window_->ShowForm();
    ShowPage(1);
    // HKM_SETHOTKEY with 0 empties the menu hotkey editor before the tray box is clicked.
    SendMessageW(Control(form_->hkAppMenu), HKM_SETHOTKEY, 0, 0);
    const auto seen = BoxesDuring(
        [&] { SendMessageW(Control(form_->chkDisplayIconInSystemTray), BM_CLICK, 0, 0); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"Warnning");
    EXPECT_EQ(seen[0].text, Wide(MsgSetMenuHotKeyFirst));
    // The refusal leaves the box checked, 1 stored and the icon in place.
    EXPECT_TRUE(Checked(form_->chkDisplayIconInSystemTray));
    EXPECT_EQ(StoredDword(L"SystemTray"), 1u);
    EXPECT_TRUE(TrayIconThere(app_->Hwnd()));
}

TEST_F(MainWindowTest, MorePageIsReachedAndUsedFromTheKeyboard) {
    RECT before;
    window_->ShowForm();
    GetClientRect(Main(), &before);
    HWND tab = Control(form_->PageControl1);
    HWND box = Control(form_->chkMinimizeButtonToTray);
    // Three tabs, with index 2 being the "More" page, whose box starts hidden.
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    wchar_t caption[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 32;
    SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(caption, L"More");
    EXPECT_FALSE(IsWindowVisible(box));

    // Whether Tab from the tabs comes to a control: the Advanced page's boxes and this page's
    // box must be reached alike.
    auto reachedByTab = [&](HWND target) {
        int n = 0;
        for (HWND w = GetNextDlgTabItem(Main(), tab, FALSE); w && w != tab && n < 30;
             w = GetNextDlgTabItem(Main(), w, FALSE), ++n)
            if (w == target) return true;
        return false;
    };
    // Arrow keys on the tabs: Advanced, then More.
    SetFocus(tab);
    // The tab control moves its own selection on an arrow key and sends TCN_SELCHANGE itself, so
    // no notification is faked here.
    SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageW(tab, WM_KEYUP, VK_RIGHT, 0xC0000001);
    // Lets the page switch, posted work included, finish before ActivePage is read.
    Pump();
    ASSERT_EQ(form_->PageControl1.ActivePage, 1);
    const bool advancedReached = reachedByTab(Control(form_->chkExitRestoreWindow));
    SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageW(tab, WM_KEYUP, VK_RIGHT, 0xC0000001);
    Pump();
    EXPECT_EQ(form_->PageControl1.ActivePage, 2);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_FALSE(IsWindowVisible(Control(form_->chkExitRestoreWindow)));
    EXPECT_FALSE(IsWindowVisible(Control(form_->hkHideWindow)));
    // Compared with the Advanced page's result rather than with true: the test requires the pages
    // to be alike, whichever way Tab behaves.
    EXPECT_EQ(reachedByTab(box), advancedReached);
    EXPECT_FALSE(reachedByTab(Control(form_->chkExitRestoreWindow))) << "a hidden page is skipped";
    EXPECT_TRUE(GetWindowLongPtrW(box, GWL_STYLE) & WS_TABSTOP);
    // On a page laid over the tabs, as the other pages are.
    EXPECT_EQ(GetParent(GetParent(box)), GetParent(tab));
    EXPECT_EQ(GetParent(GetParent(Control(form_->chkExitRestoreWindow))), GetParent(tab));

    // Space switches it, as a click does, and the choice is stored at once.
    SetFocus(box);
    // A check box switches on the key-up of Space, so both messages are needed.
    SendMessageW(box, WM_KEYDOWN, VK_SPACE, 1);
    SendMessageW(box, WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_TRUE(Checked(form_->chkMinimizeButtonToTray));
    EXPECT_EQ(StoredDword(L"MinimizeButtonToTray"), 1u);
    // BM_CLICK switches it back, and 0 is stored at once.
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_FALSE(Checked(form_->chkMinimizeButtonToTray));
    EXPECT_EQ(StoredDword(L"MinimizeButtonToTray"), 0u);

    // The caption, on two lines, fits inside its group box, and the window keeps its size.
    RECT boxRect, groupRect, after;
    GetWindowRect(box, &boxRect);
    GetWindowRect(Control(form_->GroupBox5), &groupRect);
    EXPECT_LE(boxRect.right, groupRect.right);
    EXPECT_LE(boxRect.bottom, groupRect.bottom);
    // Only this box's caption wraps onto two lines; the Advanced box keeps a single line.
    EXPECT_TRUE(GetWindowLongPtrW(box, GWL_STYLE) & BS_MULTILINE);
    EXPECT_FALSE(GetWindowLongPtrW(Control(form_->chkExitRestoreWindow), GWL_STYLE) & BS_MULTILINE);
    GetClientRect(Main(), &after);
    // The client area's size is unchanged, so the page did not grow the window.
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

// The tips of the main window's tooltip control over a window: each tool's text and rectangle.
std::vector<std::pair<std::wstring, RECT>> TipsOver(HWND main, HWND over) {
    // Takes the first top-level tooltip window that the main window owns. Without one, count is 0
    // and the result is empty.
    HWND tips = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w && !tips;
         w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
        if (GetWindow(w, GW_OWNER) == main) tips = w;
    std::vector<std::pair<std::wstring, RECT>> out;
    const int count = tips ? static_cast<int>(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        // Room for 1099 characters, so the whole text of a long cell fits in the tip.
        wchar_t text[1100] = {};
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.lpszText = text;
        // Only tools whose window is `over` are kept, with their text and rectangle.
        if (SendMessageW(tips, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&ti)) && ti.hwnd == over)
            out.emplace_back(text, ti.rect);
    }
    return out;
}

// The list itself is the judge of what fits. With room for everything, no column is narrower
// than the width it would take to show its header and its entries whole; without, all three
// columns still show inside the list, each caption whole, and each cell cut short has a tip with
// its whole text, at the window's DPI and at twice that.
TEST_F(MainWindowTest, RulesListFitsItsColumnsAndTakesEnterAndDelete) {
    auto& page = form_->RulesPage;
    window_->ShowForm();
    HWND list = Control(page.lvRules);
    HWND edit = Control(page.BtnEditRule), remove = Control(page.BtnRemoveRule);
    // With no rule selected, Edit and Remove start disabled.
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_FALSE(IsWindowEnabled(remove));
    // The list is named by the label right before it.
    HWND label = GetWindow(list, GW_HWNDPREV);
    wchar_t labelClass[32] = {};
    GetClassNameW(label, labelClass, 32);
    EXPECT_EQ(std::wstring(labelClass), L"Static");
    EXPECT_EQ(TextOf(label), L"Hide rules:");

    // For each column, the current width is saved, the list is made to size the column to its
    // header and entries, that width is read, and the saved width is put back. The check therefore
    // leaves the layout as it found it.
    auto fits = [&](const char* when, bool roomForAll) {
        const int columns = static_cast<int>(page.lvRules.Columns.size());
        RECT client{};
        GetClientRect(list, &client);
        LRESULT right = 0;
        const auto tips = TipsOver(Main(), list);
        for (int i = 0; i < columns; ++i) {
            const LRESULT width = SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0);
            right += width;
            SendMessageW(list, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE);
            const LRESULT entries = SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0);
            SendMessageW(list, LVM_SETCOLUMNWIDTH, i, width);
            if (roomForAll) {
                EXPECT_GE(width, entries) << when << ", column " << i << ", entries";
            }
            // Every cell that does not show whole has a tip with its whole text over it.
            for (const auto& row : page.lvRules.Rows()) {
                const std::wstring whole = oxm::win32::W(row[static_cast<std::size_t>(i)]);
                const LRESULT needed = SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                    reinterpret_cast<LPARAM>(whole.c_str()));
                const bool tipped = std::any_of(tips.begin(), tips.end(),
                                                [&](const auto& t) { return t.first == whole; });
                // A tip is required only where the column is narrower than its natural width and
                // this cell's text needs more than the column gives.
                if (width < entries && needed > width) {
                    EXPECT_TRUE(tipped)
                        << when << ": no tip for " << Narrow(row[static_cast<std::size_t>(i)]);
                }
                // A column at its natural width or wider may have no tip for any of its cells.
                if (width >= entries) {
                    EXPECT_FALSE(tipped) << when << ": a tip for a whole text";
                }
            }
            // The header draws its caption inside a margin of three edges on each side; in
            // less room it ends the caption with an ellipsis.
            HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
            const std::wstring caption = oxm::win32::W(page.lvRules.Columns[i].caption);
            HDC dc = GetDC(header);
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(header, dc);
            // Six edges means three on each side of the caption. Narrower than that, the header
            // would end the caption with an ellipsis.
            EXPECT_GE(width, extent.cx + 6 * GetSystemMetrics(SM_CXEDGE))
                << when << ", column " << i << ": caption cut";
        }
        // The column widths added up must end within the list's client area.
        EXPECT_LE(right, client.right) << when << ": the last column ends outside the list";
        // With room for all, any tip at all counts as a failure.
        if (roomForAll) {
            for (const auto& [text, rect] : tips)
                ADD_FAILURE() << when << ": a tip for " << Narrow(text) << " over " << rect.left
                              << ".." << rect.right;
        }
    };
    // The empty list counts as having room for everything.
    fits("empty", true);
    const HideRule rules[] = {
        HideRule{u"notepad.exe", u"", kRuleHide},
        HideRule{u"C:\\Program Files\\Mozilla Thunderbird\\thunderbird.exe",
                 u"A rather long title text - Report for the whole of the year", kRuleHideToTray}};
    for (const HideRule& rule : rules) {
        // A stub fills in the rule and answers true, so BtnAddRuleClick adds it without any
        // dialog.
        page.EditRule = [rule](HideRule& r) {
            r = rule;
            return true;
        };
        page.BtnAddRuleClick();
        // The address comparison gives true only for the first rule. The long second rule needs
        // more room than the list has.
        fits(Narrow(rule.Program + rule.Title).c_str(), &rule == &rules[0]);
    }
    // The window's rectangle at the starting DPI, kept so the later DPI change can go back to it.
    const RECT at96 = [&] {
        RECT r;
        GetWindowRect(Main(), &r);
        return r;
    }();
    RECT twice = at96;
    // Twice the width and height, the size the window would take at 192 DPI.
    twice.right = twice.left + 2 * (at96.right - at96.left);
    twice.bottom = twice.top + 2 * (at96.bottom - at96.top);
    // WM_DPICHANGED carries the new DPI in both words of wParam and the suggested window rectangle
    // in lParam.
    SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&twice));
    fits("at 192 DPI", false);
    SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&at96));
    fits("at 96 DPI again", false);
    // After the adds a rule is selected, so both buttons are enabled.
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_TRUE(IsWindowEnabled(remove));

    // Enter on the list edits the selected rule, Delete removes it, as the loop hands them on.
    ASSERT_EQ(page.lvRules.Selected(), 1);
    ShowPage(2);
    int edits = 0;
    // The stub counts each edit and answers false, so the rule is left unchanged.
    page.EditRule = [&](HideRule&) { return ++edits, false; };
    SetFocus(list);
    for (WPARAM vk : {WPARAM(VK_RETURN), WPARAM(VK_DELETE)}) {
        // The keys go through the program's own loop step, which hands them to the list, instead
        // of being sent to the list directly.
        MSG key{list, WM_KEYDOWN, vk, 1, 0, {}};
        ui::win32::DispatchFromLoop(key, app_->DialogWindows);
    }
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(page.StoredRules().size(), 1u);
    EXPECT_EQ(page.StoredRules()[0].Rule.Program, u"notepad.exe");
}

// ---- hotkey assignment ----------------------------------------------------------------------

TEST_F(MainWindowTest, AssignMovesTheRowToTheTypedKeyAndRefusesATakenOne) {
    window_->ShowForm();
    HWND editor = Control(form_->hkHideWindow);
    HWND assign = Control(form_->BtnSetHideKey);
    // A zero-size popup that registers hotkeys itself. Whether it can take a key shows whether the
    // program holds that key.
    HWND probe = test::MakeScratchWindow(L"", WS_POPUP, 0, 0, 0, 0);
    targets_.push_back(probe);
    ASSERT_FALSE(IsWindowEnabled(assign));

    // The user types F5: only this row's button comes alive.
    SendMessageW(editor, WM_KEYDOWN, VK_F5, 0);
    SendMessageW(editor, WM_KEYUP, VK_F5, 0xC0000000);
    // HKM_GETHOTKEY gives the key in the low byte and the modifiers in the high byte; F5 alone
    // gives just VK_F5.
    ASSERT_EQ(SendMessageW(editor, HKM_GETHOTKEY, 0, 0), VK_F5);
    EXPECT_TRUE(IsWindowEnabled(assign));
    EXPECT_FALSE(IsWindowEnabled(Control(form_->BtnSetTrayHotkey)));
    EXPECT_FALSE(IsWindowEnabled(Control(form_->BtnSetAppMenuKey)));

    // A successful assignment raises no box and reports in the status bar instead.
    EXPECT_TRUE(BoxesDuring([&] { SendMessageW(assign, BM_CLICK, 0, 0); }).empty());
    HWND status = Control(form_->StatusBar1);
    wchar_t text[128] = {};
    SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Hotkey set successfully.");
    EXPECT_EQ(StoredText(L"keyHideWindow"), L"F5");
    EXPECT_TRUE(IsWindowEnabled(assign));
    // The probe can take F4 only once the program has released it; the probe gives it back right
    // away.
    EXPECT_TRUE(RegisterHotKey(probe, 1, 0, VK_F4)) << "F4 is given up";
    UnregisterHotKey(probe, 1);
    // Failing to take F5 shows that the program now holds it.
    EXPECT_FALSE(RegisterHotKey(probe, 2, 0, VK_F5)) << "F5 is held";

    // Ctrl+F6 belongs to someone else: refused, and the row keeps F5.
    ASSERT_TRUE(RegisterHotKey(probe, 3, MOD_CONTROL, VK_F6));
    SendMessageW(editor, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageW(editor, WM_KEYDOWN, VK_F6, 0);
    // The editor reads Ctrl+F6 while Ctrl is still down.
    ASSERT_EQ(SendMessageW(editor, HKM_GETHOTKEY, 0, 0), MAKEWORD(VK_F6, HOTKEYF_CONTROL));
    // Assign is clicked while the editor holds Ctrl+F6; the keys are released only after the box
    // has been answered.
    const auto seen = BoxesDuring([&] { SendMessageW(assign, BM_CLICK, 0, 0); });
    SendMessageW(editor, WM_KEYUP, VK_F6, 0xC0000000);
    SendMessageW(editor, WM_KEYUP, VK_CONTROL, 0xC0000000);
    UnregisterHotKey(probe, 3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"Warning");
    EXPECT_EQ(seen[0].text, Wide(MsgHotKeyFailed));
    EXPECT_EQ(StoredText(L"keyHideWindow"), L"F5");
    // The first HotKeys entry, this row's, keeps F5 with no modifiers.
    EXPECT_EQ(HotKeys[0].VirtualKey, VK_F5);
    EXPECT_EQ(HotKeys[0].KeyModifiers, 0);
    EXPECT_FALSE(RegisterHotKey(probe, 4, 0, VK_F5)) << "F5 is still held";
    EXPECT_EQ(SendMessageW(editor, HKM_GETHOTKEY, 0, 0), MAKEWORD(VK_F6, HOTKEYF_CONTROL))
        << "the editor keeps what was typed";
    EXPECT_TRUE(IsWindowEnabled(assign));
}

}  // namespace
}  // namespace oxm::win32

namespace oxm::win32 {
namespace {

TEST_F(MainWindowTest, HelpMenuOpensAFreshAboutBoxEachTime) {
    // Three ways of closing the box: Escape, Enter on the focused control, and the window's close
    // command, which the 0 entry selects.
    for (UINT close : {static_cast<UINT>(VK_ESCAPE), static_cast<UINT>(VK_RETURN), 0u}) {
        std::wstring caption;
        // The About command opens a modal box, so SendMessageW returns only when the box has
        // closed.
        ASSERT_TRUE(Drive([&] { SendMessageW(Main(), WM_COMMAND, kCmdAbout, 0); },
                          [&] {
                              HWND about = ThreadWindow(L"TFrmAbout");
                              if (!about) return false;
                              caption = TextOf(about);
                              if (close == 0)
                                  PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
                              else
                                  Key(GetFocus(), close);
                              return true;
                          }));
        EXPECT_EQ(caption, L"About Qualdrex Pallion");
        // No window of the box's class may remain, so the next round opens a new box instead of
        // reusing the old one.
        EXPECT_TRUE(WaitFor([] { return FindWindowW(L"TFrmAbout", nullptr) == nullptr; }))
            << "the box is destroyed when it closes";
    }
}

}  // namespace
}  // namespace oxm::win32

namespace oxm::win32 {
namespace {

// ---- the window finder ----------------------------------------------------------------------

// Waits as WaitFor does, but hands each message to the program's own loop step: the finder
// takes its keys there, before the edit box would.
bool LoopUntil(Win32Application& app, const std::function<bool()>& cond) {
    // Polls for up to 10 seconds. Between checks it drains the queue through the program's loop
    // step, then waits up to 10 ms for new input.
    return test::PollUntil(
        cond, std::chrono::seconds(10),
        [&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ui::win32::DispatchFromLoop(msg, app.DialogWindows);
        },
        [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); });
}

// Keys as a keyboard sends them, with the modifiers held around them.
void Type(std::initializer_list<WORD> held, std::initializer_list<WORD> keys) {
    // All events go out in one SendInput call, so nothing else comes between them. Held keys go
    // down first, each key is pressed and released in turn, then the held keys come up.
    std::vector<INPUT> in;
    auto add = [&](WORD vk, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    for (WORD h : held) add(h, false);
    for (WORD k : keys) {
        add(k, false);
        add(k, true);
    }
    for (WORD h : held) add(h, true);
    // SendInput feeds the system input queue, so the keys reach whichever window has the keyboard
    // focus, not a chosen one.
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// Reads the cell at `row` and `column`, cut to 299 characters.
std::wstring Cell(HWND list, int row, int column) {
    wchar_t text[300] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 300;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// The list as it is drawn now, its frame and scroll bars included.
std::vector<std::uint32_t> Drawn(HWND w) {
    // The window DC covers the frame and scroll bars too. A negative height makes the bitmap
    // top-down, so the pixels come row by row from the top.
    RECT r;
    GetWindowRect(w, &r);
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    HDC dc = GetWindowDC(w);
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, cx, cy, dc, 0, 0, SRCCOPY);
    // GdiFlush makes sure the BitBlt has finished before the bitmap's bits are copied out.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(p, p + static_cast<std::size_t>(cx) * cy);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(w, dc);
    return pixels;
}

// A keystroke draws again only the rows that changed: what is on screen after each must be what
// drawing the whole list gives.
TEST_F(MainWindowTest, FinderShowsAfterEachChangeWhatAWholeDrawingShows) {
    // 24 windows have "Paint" in their title, 4 named ones and 20 fillers, while 10 are "Other
    // window".
    for (const wchar_t* t :
         {L"Paint alpha one", L"Paint alpha two", L"Paint beta one", L"Paint beta two"})
        Target(t);
    for (int i = 0; i < 30; ++i)
        Target(((i < 20 ? L"Paint filler " : L"Other window ") + std::to_wstring(i)).c_str());
    // F7 is registered at index 4, and pressing it opens the finder.
    ASSERT_TRUE(form_->RegisterAppHotKey(4, VK_F7));
    SetCursorPos(0, 0);  // no row under the pointer, drawn as hot
    SendMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F7));
    HWND finder = FindWindowW(kFinderClassName, nullptr);
    ASSERT_NE(finder, nullptr);
    HWND edit = FindWindowExW(finder, nullptr, L"Edit", nullptr);
    HWND list = FindWindowExW(finder, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(LoopUntil(*app_, [&] { return GetFocus() == edit; }));
    auto count = [&] { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };
    // Finishes any pending painting and captures the list. It then repaints the whole list, frame
    // included, and captures again. The two captures must be equal.
    auto sameAsWhole = [&](const char* step) {
        RedrawWindow(finder, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const auto shown = Drawn(list);
        RedrawWindow(list, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        EXPECT_TRUE(shown == Drawn(list)) << step;
    };
    sameAsWhole("opened");
    const int all = count();
    // The 34 scratch windows must all be listed, and other windows may be listed too.
    ASSERT_GE(all, 34);
    // Fewer rows: the scroll bar moves, and so does every row.
    Type({}, {'P', 'A', 'I', 'N', 'T'});
    // "PAINT" matches the titles written "Paint" in mixed case, so 4 + 20 = 24 rows remain.
    ASSERT_TRUE(LoopUntil(*app_, [&] { return count() == 24; }));
    sameAsWhole("fewer rows, the scroll bar still there");
    // The filter is now "PAINT ALPHA", which leaves "Paint alpha one" and "Paint alpha two".
    Type({}, {VK_SPACE, 'A', 'L', 'P', 'H', 'A'});
    ASSERT_TRUE(LoopUntil(*app_, [&] { return count() == 2; }));
    sameAsWhole("two rows, no scroll bar");
    // As many rows as before, other windows in them.
    SetWindowTextW(edit, L"paint beta");
    ASSERT_TRUE(
        LoopUntil(*app_, [&] { return Cell(list, 0, 0).find(L"beta") != std::wstring::npos; }));
    ASSERT_EQ(count(), 2);
    sameAsWhole("the same count, other rows");
    // The same row, now hidden.
    Type({VK_CONTROL}, {VK_RETURN});
    ASSERT_TRUE(LoopUntil(*app_, [&] { return Cell(list, 0, 2) == L"Hidden"; }));
    sameAsWhole("a row now hidden");
    // An empty filter lists every window again, the count first seen.
    SetWindowTextW(edit, L"");
    ASSERT_TRUE(LoopUntil(*app_, [&] { return count() == all; }));
    sameAsWhole("every row again");
    // Escape closes the finder, so it is not left open after the test.
    Type({}, {VK_ESCAPE});
}

// A row's icon is a message to its window's program: asked once the rows are drawn, so that
// neither the opening nor a keystroke that brings rows into view waits on it.
int g_iconQuestions = 0;
// The target's own window procedure, saved when it is replaced so that every message can be passed
// on to it.
WNDPROC g_targetProc = nullptr;
// Counts each WM_GETICON the window receives and then lets the original procedure answer it.
LRESULT CALLBACK CountIconQuestions(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETICON) ++g_iconQuestions;
    return CallWindowProcW(g_targetProc, w, msg, wp, lp);
}

TEST_F(MainWindowTest, FinderRowsAreDrawnFirstAndTheirIconsAskedForAfter) {
    HWND target = Target(L"Icon asked after drawing");
    SendMessageW(target, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
    g_iconQuestions = 0;
    // SetWindowLongPtrW returns the procedure it replaces, which is kept for forwarding and for
    // putting back.
    g_targetProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountIconQuestions)));
    ASSERT_TRUE(form_->RegisterAppHotKey(4, VK_F7));
    SendMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F7));
    HWND finder = FindWindowW(kFinderClassName, nullptr);
    ASSERT_NE(finder, nullptr);
    HWND list = FindWindowExW(finder, nullptr, WC_LISTVIEWW, nullptr);
    // Forces the finder and its list to paint now, before any icon could have been asked for.
    RedrawWindow(finder, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    int row = -1;
    for (int i = 0; i < form_->Finder.Count() && row < 0; ++i)
        if (Cell(list, i, 0) == L"Icon asked after drawing") row = i;
    ASSERT_GE(row, 0);
    // The count must still be 0 once the rows are on screen.
    EXPECT_EQ(g_iconQuestions, 0) << "asked while the rows were drawn";
    auto image = [&] {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    };
    // The icon must be asked for, and the row must get an image index, only while the loop keeps
    // running after the rows are drawn.
    EXPECT_TRUE(LoopUntil(*app_, [&] { return g_iconQuestions > 0 && image() >= 0; }))
        << "the icon comes once the rows are on screen";
    // The finder is closed, and the original procedure is put back before TearDown destroys the
    // window.
    form_->Finder.KeyDown(FinderKey::Escape, false, false, 1);
    SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_targetProc));
}

TEST_F(MainWindowTest, FinderOpensInFrontFiltersAsTypedAndActsOnTheSelectedRow) {
    HWND before = Target(L"Before");
    // A title with a tab and a line break, used to check how the finder lays such a title out on
    // one line.
    HWND tabbed = Target(L"Tabs\there\r\nand there");
    HWND hidden = Target(L"Hidden one");
    // Hidden before the finder opens, this window is listed first.
    HideWindow(FromHwnd(hidden), true);
    ASSERT_TRUE(form_->RegisterAppHotKey(4, VK_F7));
    SetForegroundWindow(before);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == before; }));
    auto open = [&] {
        SendMessageW(Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F7));
        return FindWindowW(kFinderClassName, nullptr);
    };

    HWND finder = open();
    ASSERT_NE(finder, nullptr);
    HWND edit = FindWindowExW(finder, nullptr, L"Edit", nullptr);
    HWND list = FindWindowExW(finder, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(edit && list);
    EXPECT_TRUE(LoopUntil(*app_, [&] { return GetForegroundWindow() == finder; }));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetWindow(finder, GW_OWNER), Main()) << "owned: never listed, no taskbar button";
    // A virtual list: the list asks the program for each row's text rather than storing it.
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA);
    // Screen readers name the box after the label just before it.
    EXPECT_EQ(TextOf(GetWindow(edit, GW_HWNDPREV)), L"Find a window");
    RECT client, r;
    GetClientRect(finder, &client);
    // Each control must lie inside the finder's client area and have a size greater than zero.
    for (HWND c : {edit, list}) {
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, finder, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                    r.bottom <= client.bottom && r.right > r.left && r.bottom > r.top);
    }
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(rows, form_->Finder.Count());
    ASSERT_GE(rows, 3);
    // The hidden window's row comes first with "Hidden" in its third column, and the visible row
    // after it shows an empty third column.
    EXPECT_EQ(Cell(list, 0, 0), L"Hidden one");
    EXPECT_EQ(Cell(list, 0, 2), L"Hidden");
    EXPECT_NE(Cell(list, 0, 1).find(L".exe"), std::wstring::npos) << "the program's file name";
    EXPECT_EQ(Cell(list, 1, 2), L"");
    // Row 0 starts selected.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);

    // Typed: one row, a title with a tab and a line break on one line; Enter brings it up.
    Type({}, {'T', 'A', 'B', 'S'});
    ASSERT_TRUE(LoopUntil(*app_, [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }));
    // The tab and each of the carriage return and line feed become a space, so "\r\n" shows as two
    // spaces.
    EXPECT_EQ(Cell(list, 0, 0), L"Tabs here  and there");
    EXPECT_EQ(GetFocus(), edit);
    // Down then Enter brings the tabbed window to the front and destroys the finder.
    Type({}, {VK_DOWN, VK_RETURN});
    EXPECT_TRUE(LoopUntil(*app_, [&] {
        return GetForegroundWindow() == tabbed && !FindWindowW(kFinderClassName, nullptr);
    })) << "in front, and the finder destroyed";

    // Ctrl+Enter hides the visible window and the finder stays; Enter shows a hidden one.
    finder = open();
    edit = FindWindowExW(finder, nullptr, L"Edit", nullptr);
    list = FindWindowExW(finder, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(LoopUntil(*app_, [&] { return GetFocus() == edit; }));
    Type({}, {'T', 'A', 'B', 'S'});
    ASSERT_TRUE(LoopUntil(*app_, [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }));
    Type({VK_CONTROL}, {VK_RETURN});
    ASSERT_TRUE(LoopUntil(*app_, [&] { return Cell(list, 0, 2) == L"Hidden"; }));
    EXPECT_FALSE(IsWindowVisible(tabbed));
    EXPECT_TRUE(IsWindowVisible(finder));
    EXPECT_EQ(GetForegroundWindow(), finder);
    // Enter on the row, now hidden, shows its window and brings it in front of the finder.
    Type({}, {VK_RETURN});
    EXPECT_TRUE(LoopUntil(*app_, [&] { return GetForegroundWindow() == tabbed; }));
    EXPECT_TRUE(IsWindowVisible(tabbed));

    // Esc: the window in front before gets the focus back.
    SetForegroundWindow(before);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == before; }));
    finder = open();
    ASSERT_TRUE(LoopUntil(*app_, [&] { return GetForegroundWindow() == finder; }));
    // Escape closes the finder and gives the focus back to the window that was in front before it
    // opened.
    Type({}, {VK_ESCAPE});
    EXPECT_TRUE(LoopUntil(*app_, [&] {
        return GetForegroundWindow() == before && !FindWindowW(kFinderClassName, nullptr);
    }));
}

}  // namespace
}  // namespace oxm::win32
