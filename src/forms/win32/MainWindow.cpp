#include "forms/win32/MainWindow.h"
#include "forms/win32/MainWindowControls.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "forms/MenuCommands.h"
#include "forms/win32/AboutWindow.h"
#include "forms/win32/CommandReceiver.h"
#include "forms/win32/FinderWindow.h"
#include "platform/Error.h"
#include "forms/win32/RuleDialog.h"
#include "platform/MouseHook.h"
#include "platform/win32/Convert.h"
#include "ui/win32/CommonControls.h"

namespace oxm::win32 {

namespace {
constexpr int kClientWidth = 303;
constexpr int kClientHeight = 360;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr UINT_PTR kPendingPressTimer = 2;
// Posted by the press watch's thread: a key pressed or let go.
constexpr UINT WM_KEYPRESSED = WM_APP + 0x31;
// Posted when the window is hidden: its controls go once the message that hid it is done.
constexpr UINT WM_RELEASECONTROLS = WM_APP + 0x32;

// Windows honours MOD_NOREPEAT: a held hotkey sends one WM_HOTKEY. Wine repeats it all the
// same, and only there are presses watched.
bool HotKeysRepeat() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace

MainWindow::MainWindow(TFrmOxmereMain& form, ui::win32::Win32Application& app)
    : form_(form), app_(app) {
    Register(L"TFrmOxmereMain", app.ProgramIcon(32));
    // The menu bar, like the controls, is made when the window is first shown (it is sized for
    // one from the start); its commands reach the form by id either way.
    Create(L"TFrmOxmereMain", W(form_.Caption), kStyle, kExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
           kClientWidth, kClientHeight, nullptr, nullptr);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app.ProgramIcon(32)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app.ProgramIcon(16)));
    dpi_ = GetDpiForWindow(hwnd_);
    if (dpi_ == 0) dpi_ = 96;
    if (HotKeysRepeat()) presses_.Start(hwnd_, WM_KEYPRESSED);
    form_.Peer = this;
    SizeWindow();
    images_ = std::make_unique<ui::win32::Win32ImageList>(Scale(16));
    form_.imglistWindowsIcon.Peer = images_.get();
    form_.pmnuTray.Peer = &app_.Menus();
    form_.pmnuTray.OnClosed = [this] {
        if (pendingPress_ != 0) SetTimer(hwnd_, kPendingPressTimer, USER_TIMER_MINIMUM, nullptr);
    };
    app_.BindTrayIcon(form_.TrayIcon1);
    app_.DialogWindows.push_back(hwnd_);
    app_.ShowMainForm = [this] { ShowForm(); };
    form_.ShowAboutBox = [this] { oxm::win32::ShowAboutBox(hwnd_, app_.Hwnd()); };
    form_.RulesPage.EditRule = [this](HideRule& rule) { return ShowRuleDialog(hwnd_, rule); };
    finder_ = std::make_unique<FinderWindow>(form_.Finder, app_, hwnd_);
    form_.Finder.Peer = finder_.get();
}

MainWindow::~MainWindow() {
    presses_.Stop();
    app_.UnbindTrayIcon();
    form_.Peer = nullptr;
    form_.imglistWindowsIcon.Peer = nullptr;
    form_.pmnuTray.Peer = nullptr;
    form_.pmnuTray.OnClosed = nullptr;
    form_.Finder.Peer = nullptr;
    for (auto* c : form_.Controls) c->Peer = nullptr;
}

void MainWindow::SizeWindow() {
    RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
    AdjustWindowRectExForDpi(&frame, kStyle, TRUE, kExStyle, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Most runs start hidden and many never open the settings: the controls, their font and their
// tooltips are made the first time they are needed, which keeps the start quick and the idle
// program small. Until then the components hold the state, and the controls take it up when
// they are made.
void MainWindow::EnsureControls() {
    if (controlsBuilt_) return;
    controlsBuilt_ = true;
    ui::win32::EnsureCommonControls();
    menu_ = ui::win32::BuildMenu(form_.st, false, kMainMenuFirstId, false);
    SetMenu(hwnd_, menu_.get());
    CreateControls();
    Layout();
    lastFocus_ = WindowOf(std::exchange(lastFocusControl_, nullptr));
}

HWND MainWindow::ControlWindow(const ui::TControl& c) {
    EnsureControls();
    return WindowOf(&c);
}

WinHandle MainWindow::Handle() { return FromHwnd(hwnd_); }
bool MainWindow::IsVisible() { return IsWindowVisible(hwnd_) != FALSE; }

void MainWindow::ShowForm() {
    EnsureControls();
    if (!shownOnce_) {
        shownOnce_ = true;
        RECT r;
        GetWindowRect(hwnd_, &r);
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &mi);
        const int w = r.right - r.left, h = r.bottom - r.top;
        SetWindowPos(hwnd_, nullptr,
                     mi.rcMonitor.left + (mi.rcMonitor.right - mi.rcMonitor.left - w) / 2,
                     mi.rcMonitor.top + (mi.rcMonitor.bottom - mi.rcMonitor.top - h) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != hwnd_) {
        HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
        SetFocus(first ? first : hwnd_);
    }
}

void MainWindow::HideForm() { ShowWindow(hwnd_, SW_HIDE); }

void MainWindow::SetCaption(const Text& caption) { SetWindowTextW(hwnd_, W(caption)); }

ui::TControl* MainWindow::FocusedControl() {
    return controlsBuilt_ && GetForegroundWindow() == hwnd_ ? ControlOf(GetFocus()) : nullptr;
}

// A named command first (forms/MenuCommands.h), else an unnamed item by its position.
void MainWindow::MenuCommand(UINT id) {
    ui::TMenuItem* item = ui::FindCommand(form_.st, id);
    if (!item && id >= kMainMenuFirstId) {
        item = ui::FlatItem(form_.st, static_cast<int>(id - kMainMenuFirstId));
        if (item && item->Command != 0) item = nullptr;
    }
    if (item) item->Click();
}

void MainWindow::OnControlCommand(HWND from, UINT code) {
    ui::TControl* c = ControlOf(from);
    if (auto* hk = ui::ComponentCast<ui::THotKey>(c); hk && code == EN_CHANGE) {
        hk->Change();
    } else if (auto* cb = ui::ComponentCast<ui::TCheckBox>(c); cb && code == BN_CLICKED) {
        cb->SetChecked(!cb->Checked());
    } else if (auto* b = ui::ComponentCast<ui::TButton>(c); b && code == BN_CLICKED) {
        b->Click();
    }
}

void MainWindow::OnNotify(const NMHDR& hdr) {
    if (hdr.hwndFrom == WindowOf(&form_.PageControl1) && hdr.code == TCN_SELCHANGE)
        SelectPage(static_cast<int>(SendMessageW(hdr.hwndFrom, TCM_GETCURSEL, 0, 0)));
    auto* list = ui::ComponentCast<ui::TListView>(ControlOf(hdr.hwndFrom));
    if (!list) return;
    if (hdr.code == LVN_ITEMCHANGED)
        list->SelectFromPeer(static_cast<int>(
            SendMessageW(hdr.hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
    else if (hdr.code == NM_DBLCLK && list->OnDblClick)
        list->OnDblClick();
}

// Not a dialog: left to itself, activation would focus the window, not a control. The control
// that had the focus gets it back, else the first one. True when the focus was placed.
bool MainWindow::OnActivate(bool active) {
    if (!active) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        return false;
    }
    if (!controlsBuilt_) return false;
    HWND focus = lastFocus_;
    if (!focus || !IsWindow(focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus))
        focus = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (!focus) return false;
    SetFocus(focus);
    return true;
}

namespace {
// Whether a key or mouse message older than `time` (GetMessageTime's clock) waits in this
// thread's queue. Looking does not take it.
bool InputQueuedBefore(LONG time) {
    MSG m;
    for (auto [first, last] :
         {std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}})
        if (PeekMessageW(&m, nullptr, first, last, PM_NOREMOVE | PM_NOYIELD) &&
            static_cast<LONG>(m.time - static_cast<DWORD>(time)) <= 0)
            return true;
    return false;
}

// Whether a pop-up menu of this thread is on screen: from the choice of an item until its
// command has run, the menu is still being tracked but no longer shown.
bool MenuOnScreen() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
            return true;
    return false;
}
}  // namespace

// A held key acts once. MOD_NOREPEAT says so where the system honours it; where it does not
// (Wine), every repeat is another WM_HOTKEY. The watch's messages come in the order of the key
// events, ahead of the hotkeys they caused: a hotkey whose key is down and whose press was taken
// already is a repeat. One that comes with no key down (sent by a program) acts.
bool MainWindow::NewPress(UINT vk) {
    if (vk == 0 || !presses_.Active()) return true;
    auto& state = keys_[vk & 0xFF];
    if (!presses_.Watching(vk)) {
        // The key's first press since the start passed the hook before it was watched: the
        // hook's own state says whether it is still held.
        presses_.Watch(vk);
        state = presses_.Down(vk) ? KeyState::Taken : KeyState::Up;
        return true;
    }
    if (state == KeyState::Taken) return false;
    if (state == KeyState::Pressed) state = KeyState::Taken;
    return true;
}

void MainWindow::OnHotKey(LPARAM lp) {
    if (!NewPress(HIWORD(lp))) return;
    if (form_.pmnuTray.Tracking()) {
        // The menu's loop takes posted messages before input, so this press may have come
        // after a key or click still queued that closes the menu. It waits until that input
        // has been taken (timers come after input) and acts if the menu is gone by then. Pressed
        // on the menu while it is on screen, with no key or click queued from before it, it is
        // the open menu's, which stays the only one.
        if (MenuOnScreen() && !InputQueuedBefore(GetMessageTime())) return;
        pendingPress_ = lp;
        SetTimer(hwnd_, kPendingPressTimer, USER_TIMER_MINIMUM, nullptr);
        return;
    }
    ActOnHotKey(lp);
}

void MainWindow::ActOnHotKey(LPARAM lp) {
    // Only the combination's own modifiers take part in matching it.
    form_.WMHotKey(static_cast<std::int64_t>(lp & ~static_cast<LPARAM>(MOD_NOREPEAT)));
}

void MainWindow::OnPendingPressTimer() {
    KillTimer(hwnd_, kPendingPressTimer);
    // Still on screen once the input before the press was taken: the press is the open menu's.
    // Gone from the screen, the menu's chosen command is running (perhaps a message box's
    // loop): the press waits for it, and the menu's close brings it back here.
    if (form_.pmnuTray.Tracking()) {
        if (MenuOnScreen()) pendingPress_ = 0;
        return;
    }
    const LPARAM lp = std::exchange(pendingPress_, 0);
    if (lp != 0) ActOnHotKey(lp);
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (controlsBuilt_)
        Layout();
    else
        SizeWindow();
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (lp)
                OnControlCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
            else
                MenuCommand(LOWORD(wp));
            return 0;
        case WM_NOTIFY:
            OnNotify(*reinterpret_cast<NMHDR*>(lp));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_ACTIVATE:
            if (OnActivate(LOWORD(wp) != WA_INACTIVE)) return 0;
            break;
        case WM_SHOWWINDOW:
            if (wp) {
                EnsureControls();  // also when another program shows the window
                form_.FormShow();
            } else {
                PostMessageW(hwnd_, WM_RELEASECONTROLS, 0, 0);
            }
            break;
        case WM_RELEASECONTROLS:
            ReleaseControls();
            return 0;
        case WM_CLOSE: {
            bool canClose = true;
            form_.FormCloseQuery(canClose);
            if (canClose) DestroyWindow(hwnd_);
            return 0;
        }
        case WM_QUERYENDSESSION:
            return form_.WMQueryEndSession();
        case WM_COPYDATA:
            return ReceiveCommand(form_, hwnd_, lp);
        case WM_HOTKEY:
            OnHotKey(lp);
            return 0;
        case WM_TIMER:
            if (wp == kPendingPressTimer) {
                OnPendingPressTimer();
                return 0;
            }
            break;
        case WM_KEYPRESSED:
            keys_[wp & 0xFF] = lp ? KeyState::Pressed : KeyState::Up;
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
            return 0;
        default:
            if (msg == WM_WINDOWTRAYICON) {
                form_.WMWindowTrayIcon(static_cast<std::uint64_t>(wp),
                                       static_cast<std::int64_t>(lp));
                return 0;
            }
            if (msg == WM_MINIMIZEBUTTONTOTRAY) {
                form_.WMMinimizeButtonToTray(static_cast<std::uint64_t>(wp));
                return 0;
            }
            if (msg == WM_RULEBUTTONCLICKED) {
                form_.RulesPage.Engine.ButtonClicked(FromHwnd(reinterpret_cast<HWND>(wp)),
                                                     static_cast<std::uint32_t>(lp));
                return 0;
            }
            // The per-window icons are this window's: a new taskbar gets them back from here.
            if (static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
                msg == taskbarCreated && taskbarCreated != 0) {
                AddWindowTrayIconsAgain();
                return 0;
            }
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

}  // namespace oxm::win32
