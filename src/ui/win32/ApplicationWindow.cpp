#include "ui/win32/ApplicationWindow.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/Error.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "ui/win32/CommonControls.h"

using oxm::win32::FromHwnd;
using oxm::win32::FromW;
using oxm::win32::ToHicon;
using oxm::win32::W;

namespace oxm::ui::win32 {

// ---- BaseWindow ----------------------------------------------------------------------------

BaseWindow::~BaseWindow() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void BaseWindow::Register(const wchar_t* className, HICON icon, UINT style, HBRUSH background) {
    WNDCLASSEXW wc{sizeof(wc)};
    if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) return;
    wc = WNDCLASSEXW{sizeof(wc)};
    wc.style = style;
    wc.lpfnWndProc = &BaseWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

HWND BaseWindow::Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                        int x, int y, int w, int h, HWND parent, HMENU menu) {
    HWND made = CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, menu,
                                GetModuleHandleW(nullptr), this);
    if (!made) throw AppError(FormatMessageText(MsgCreateWindowFailed, FromW(className)));
    return made;
}

LRESULT BaseWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK BaseWindow::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    BaseWindow* self = nullptr;
    if (msg == WM_NCCREATE && GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0) {
        self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = false;
    Guarded([&] {
        result = self->HandleMessage(msg, wp, lp);
        handled = true;
    });
    if (!handled) result = DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

// ---- image list ------------------------------------------------------------------------------

// The list itself is made with its first icon: until the tray menu first opens there is none.
Win32ImageList::Win32ImageList(int size) : size_(size) {}

Win32ImageList::~Win32ImageList() = default;

void Win32ImageList::Clear() { ImageListRemoveAll(list_.get()); }

int Win32ImageList::AddIcon(IconHandle icon) {
    if (icon == 0) return -1;
    if (!list_) list_.reset(ImageListCreate(size_, size_, ILC_COLOR32 | ILC_MASK, 16, 16));
    if (!list_) return -1;
    return ImageListReplaceIcon(list_.get(), -1, ToHicon(icon));
}

// ---- menus -----------------------------------------------------------------------------------

namespace {
std::wstring MenuText(const TMenuItem& item) {
    std::wstring text;
    for (char16_t c : item.Caption) {
        // A window title is shown as it stands: an ampersand is not an accelerator.
        if (item.Literal && c == u'&') text.push_back(L'&');
        text.push_back(static_cast<wchar_t>(c));
    }
    return text;
}

void AppendItems(HMENU menu, TMenuItem& parent, UINT firstId, UINT& next, bool withImages) {
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Items(i);
        const UINT position = next++;
        const UINT id = item.Command != 0 ? item.Command : firstId + position;
        if (item.IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
            continue;
        }
        std::wstring text = MenuText(item);
        MENUITEMINFOW mii{sizeof(mii)};
        mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
        mii.fType = MFT_STRING;
        mii.wID = id;
        mii.fState = item.Enabled ? MFS_ENABLED : MFS_GRAYED;
        mii.dwTypeData = text.data();
        if (item.Count() > 0) {
            HMENU sub = CreatePopupMenu();
            AppendItems(sub, item, firstId, next, withImages);
            mii.fMask |= MIIM_SUBMENU;
            mii.hSubMenu = sub;
        }
        if (withImages && TPopupMenu::HasImage(item)) {
            // The item's own position: its image may be looked up only when it is drawn.
            mii.fMask |= MIIM_BITMAP | MIIM_DATA;
            mii.hbmpItem = HBMMENU_CALLBACK;
            mii.dwItemData = static_cast<ULONG_PTR>(position) + 1;
        }
        InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mii);
    }
}
}  // namespace

HMENU BuildMenu(TMenuItem& root, bool popup, UINT firstId, bool withImages) {
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    UINT next = 0;
    AppendItems(menu, root, firstId, next, withImages);
    return menu;
}

int Win32Menu::Track(TPopupMenu& menu, int x, int y) {
    constexpr UINT kFirstId = 1;
    EnsureCommonControls();
    oxm::win32::UniqueHmenu owned(BuildMenu(menu.Items, true, kFirstId, menu.Images != nullptr));
    HMENU handle = owned.get();
    // Images share the check mark's column, so every item is measured with the same margin.
    MENUINFO info{sizeof(info)};
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_CHECKORBMP;
    SetMenuInfo(handle, &info);
    HWND owner = app_.Hwnd();
    TPopupMenu* outer = std::exchange(menu_, &menu);
    HMENU outerHandle = std::exchange(current_, handle);
    // The menu only closes on a click elsewhere when its owner is in the foreground.
    SetForegroundWindow(owner);
    const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY |
                       (GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    const int chosen = static_cast<int>(TrackPopupMenuEx(handle, flags, x, y, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    // The menu's own loop may have taken a quit asked for while it was open (the session
    // ending): ask again, so the program still ends.
    if (Application().Terminated()) PostQuitMessage(0);
    menu_ = outer;
    current_ = outerHandle;
    return chosen >= static_cast<int>(kFirstId) ? chosen - static_cast<int>(kFirstId) : -1;
}

bool Win32Menu::Measure(MEASUREITEMSTRUCT* mis) {
    if (mis->CtlType != ODT_MENU || !menu_) return false;
    const int size = MulDiv(16, static_cast<int>(app_.Dpi()), 96);
    mis->itemWidth = static_cast<UINT>(size);
    mis->itemHeight = static_cast<UINT>(size);
    return true;
}

bool Win32Menu::Draw(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_MENU || !menu_ || !menu_->Images || dis->itemData == 0) return false;
    auto* peer = dynamic_cast<Win32ImageList*>(menu_->Images->Peer);
    if (!peer) return false;
    TMenuItem* item = menu_->ItemAt(static_cast<int>(dis->itemData) - 1);
    const int index = item ? menu_->ImageOf(*item) : -1;
    if (index < 0) return true;
    const int size = peer->Size();
    const int x = dis->rcItem.left;
    const int y = dis->rcItem.top + (dis->rcItem.bottom - dis->rcItem.top - size) / 2;
    // An icon drawn through the image list keeps its transparency on every system, where a
    // 32-bit menu bitmap loses it on some. Taken out as an icon rather than drawn with
    // ImageList_Draw: under Wine that blends the icon's edges differently.
    oxm::win32::UniqueHicon icon(ImageListGetIcon(peer->Handle(), index, ILD_NORMAL));
    if (icon) DrawIconEx(dis->hDC, x, y, icon.get(), size, size, 0, nullptr, DI_NORMAL);
    return true;
}

// ---- the program's own notification icon -----------------------------------------------------

Win32TrayIcon::Win32TrayIcon(Win32Application& app, TTrayIcon& icon) : app_(app), icon_(icon) {
    icon_.Peer = this;
}

Win32TrayIcon::~Win32TrayIcon() {
    icon_.Peer = nullptr;
    SetShown(false);
}

namespace {
// The icon's identity; everything else stays zero. The window is our own: no round trip
// through the portable handle.
NOTIFYICONDATAW TrayRecord(HWND owner) {
    NOTIFYICONDATAW d{};
    d.cbSize = NOTIFYICONDATAW_V2_SIZE;
    d.hWnd = owner;
    d.uID = Win32Application::kTrayIconId;
    return d;
}

// A text cut to the field, which always keeps its null.
template <std::size_t N>
void CopyField(wchar_t (&to)[N], const Text& from) {
    const std::size_t n = std::min(from.size(), N - 1);
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<wchar_t>(from[i]);
    to[n] = L'\0';
}
}  // namespace

bool Win32TrayIcon::Add() {
    NOTIFYICONDATAW d = TrayRecord(app_.Hwnd());
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = Win32Application::kTrayCallback;
    d.hIcon = ToHicon(icon_.Icon);
    CopyField(d.szTip, icon_.Hint.substr(0, 127));
    return Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
}

void Win32TrayIcon::SetShown(bool shown) {
    wantShown_ = shown;
    if (shown && !shown_) {
        shown_ = Add();
    } else if (!shown && shown_) {
        NOTIFYICONDATAW d = TrayRecord(app_.Hwnd());
        Shell_NotifyIconW(NIM_DELETE, &d);
        shown_ = false;
    }
}

bool Win32TrayIcon::ShowBalloon(const Text& title, const Text& text) {
    if (!shown_) return false;
    NOTIFYICONDATAW d = TrayRecord(app_.Hwnd());
    d.uFlags = NIF_INFO;
    CopyField(d.szInfo, text);
    CopyField(d.szInfoTitle, title);
    d.dwInfoFlags = NIIF_WARNING;
    return Shell_NotifyIconW(NIM_MODIFY, &d) != FALSE;
}

void Win32TrayIcon::OnTaskbarCreated() {
    // The new taskbar knows no icons: add ours again if it is meant to be there.
    shown_ = false;
    if (wantShown_) shown_ = Add();
}

void Win32TrayIcon::BringApplicationForward() {
    SetForegroundWindow(app_.Hwnd());
    MSG msg;
    // Let what is pending run before the menu's own loop starts.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32TrayIcon::OnCallback(LPARAM lp) {
    switch (LOWORD(lp)) {
        case WM_RBUTTONUP: {
            POINT pt{};
            GetCursorPos(&pt);
            icon_.RightButtonUp(pt.x, pt.y);
            break;
        }
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            icon_.DoubleClick();
            break;
        default:
            break;
    }
}

// ---- application ---------------------------------------------------------------------------

namespace {
// Messages whose parameters point at a structure or a string that the receiver reads or
// writes. The system only ever sends them, with valid pointers; posted, they come from another
// program and point anywhere.
bool CarriesPointer(UINT msg) {
    switch (msg) {
        case WM_CREATE: case WM_NCCREATE: case WM_SETTEXT: case WM_GETTEXT:
        case WM_GETMINMAXINFO: case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM:
        case WM_COMPAREITEM: case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED:
        case WM_COPYDATA: case WM_NOTIFY: case WM_HELP: case WM_STYLECHANGING:
        case WM_STYLECHANGED: case WM_NCCALCSIZE: case WM_GETDLGCODE: case WM_SIZING:
        case WM_MOVING: case WM_NEXTMENU: case WM_MDICREATE: case WM_DPICHANGED:
        case WM_GETTITLEBARINFOEX:
            return true;
        default:
            return false;
    }
}

bool IsOwnClass(HWND w) {
    return reinterpret_cast<WNDPROC>(GetClassLongPtrW(w, GCLP_WNDPROC)) == &BaseWindow::Procedure;
}

// Sees every message any loop of this thread takes from the queue (ours, a message box's, a
// menu's), so a hostile posted message is dropped wherever it arrives. The common controls
// take pointers in most of their own messages, which this program only ever sends them.
LRESULT CALLBACK FilterPostedMessages(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        auto* msg = reinterpret_cast<MSG*>(lp);
        const bool controlMessage = msg->message >= WM_USER && msg->message < WM_APP && msg->hwnd &&
                                    !IsOwnClass(msg->hwnd);
        if (CarriesPointer(msg->message) || controlMessage) msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}
}  // namespace

Win32Application::Win32Application(HINSTANCE instance) : instance_(instance) {
    postedFilter_.reset(SetWindowsHookExW(WH_GETMESSAGE, FilterPostedMessages, nullptr, GetCurrentThreadId()));
    Register(L"TApplication", ProgramIcon(32));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // A real top-level window, hidden, never shown: a message-only window would never hear
    // "TaskbarCreated".
    Create(L"TApplication", L"Oxmere", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
           WS_EX_TOOLWINDOW, 0, 0, 0, 0, nullptr, nullptr);
}

Win32Application::~Win32Application() { tray_.reset(); }

HICON Win32Application::ProgramIcon(int size) const {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_SHARED));
}

UINT Win32Application::Dpi() const {
    UINT dpi = hwnd_ ? GetDpiForWindow(hwnd_) : 0;
    return dpi ? dpi : 96;
}

void Win32Application::BindTrayIcon(TTrayIcon& icon) {
    icon.Icon = oxm::win32::FromHicon(ProgramIcon(GetSystemMetricsForDpi(SM_CXSMICON, Dpi())));
    tray_ = std::make_unique<Win32TrayIcon>(*this, icon);
}

void Win32Application::PostQuit() {
    PostQuitMessage(0);
    // An open menu would keep the program until the user closed it.
    if (menus_.Current()) EndMenu();
}

void DispatchFromLoop(MSG& msg, const std::vector<HWND>& dialogWindows) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    bool dialog = false;
    for (HWND w : dialogWindows)
        if (w == root) dialog = true;
    if (dialog) {
        auto* window = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
        if (window && IsOwnClass(root) && window->PreTranslateMessage(msg)) return;
        if (IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void PumpUntilQuit(const std::vector<HWND>& dialogWindows) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchFromLoop(msg, dialogWindows);
}

void Win32Application::RunLoop(bool showMainForm) {
    if (showMainForm && ShowMainForm) Guarded([&] { ShowMainForm(); });
    PumpUntilQuit(DialogWindows);
}

namespace {
// A box shown after the program has been asked to end (an error while exiting) must still
// wait for its OK: its own loop would take the pending quit and close at once. The quit is
// held back while the box is up and asked for again afterwards.
int ModalBox(const Text& text, const wchar_t* caption, UINT flags) {
    MSG quit{};
    const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EnsureCommonControls();
    const int answer = MessageBoxW(GetActiveWindow(), W(text), caption, flags);
    if (quitPending) PostQuitMessage(static_cast<int>(quit.wParam));
    return answer;
}
}  // namespace

int Win32Application::ShowMessageBox(const Text& text, const Text& caption, std::uint32_t flags) {
    return ModalBox(text, W(caption), flags);
}

void Win32Application::ShowWarningDialog(const Text& text) {
    ModalBox(text, L"Warning", MB_OK | MB_ICONWARNING);
}

WinHandle Win32Application::ApplicationWindow() { return FromHwnd(hwnd_); }

LRESULT Win32Application::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
        if (tray_) tray_->OnTaskbarCreated();
        return 0;
    }
    switch (msg) {
        case kTrayCallback:
            if (tray_ && wp == kTrayIconId) tray_->OnCallback(lp);
            return 0;
        case WM_MEASUREITEM:
            if (menus_.Measure(reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) return TRUE;
            break;
        case WM_DRAWITEM:
            if (menus_.Draw(reinterpret_cast<DRAWITEMSTRUCT*>(lp))) return TRUE;
            break;
        case WM_CLOSE:
            return 0;  // never closed by anyone but the program
        default:
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

}  // namespace oxm::ui::win32
