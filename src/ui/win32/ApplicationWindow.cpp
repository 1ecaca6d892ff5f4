#include "ui/win32/ApplicationWindow.h"

#include "platform/win32/Convert.h"
#include "ui/win32/CommonControls.h"

using oxm::win32::FromHwnd;
using oxm::win32::W;

namespace oxm::ui::win32 {

namespace {
// Messages whose parameters point at a structure or a string that the receiver reads or
// writes. The system only ever sends them, with valid pointers; posted, they come from another
// program and point anywhere.
bool CarriesPointer(UINT msg) {
    switch (msg) {
        case WM_CREATE:
        case WM_NCCREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETMINMAXINFO:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_DELETEITEM:
        case WM_COMPAREITEM:
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_COPYDATA:
        case WM_NOTIFY:
        case WM_HELP:
        case WM_STYLECHANGING:
        case WM_STYLECHANGED:
        case WM_NCCALCSIZE:
        case WM_GETDLGCODE:
        case WM_SIZING:
        case WM_MOVING:
        case WM_NEXTMENU:
        case WM_MDICREATE:
        case WM_DPICHANGED:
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
LRESULT CALLBACK FilterPostedMessages(int code, WPARAM wp, LPARAM lp) noexcept {
    if (code == HC_ACTION) {
        auto* msg = reinterpret_cast<MSG*>(lp);
        const bool controlMessage =
            msg->message >= WM_USER && msg->message < WM_APP && msg->hwnd && !IsOwnClass(msg->hwnd);
        if (CarriesPointer(msg->message) || controlMessage) msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}
}  // namespace

Win32Application::Win32Application(HINSTANCE instance) : instance_(instance) {
    postedFilter_.reset(
        SetWindowsHookExW(WH_GETMESSAGE, FilterPostedMessages, nullptr, GetCurrentThreadId()));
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

namespace {
bool IsKeyboardMessage(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || msg == WM_IME_CHAR ||
           msg == WM_IME_KEYDOWN || msg == WM_IME_KEYUP;
}

// The dialog manager's search for a mnemonic walks the controls from the message's window on
// until it comes back to it, entering only windows that are shown and enabled: from inside a
// hidden page it never comes back, and the thread spins for good. It is handed only messages
// for windows it can walk to.
bool ShownIn(HWND root, HWND w) {
    for (HWND p = GetParent(w); p && p != root; p = GetParent(p))
        if ((GetWindowLongPtrW(p, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE)
            return false;
    return true;
}
}  // namespace

void DispatchFromLoop(MSG& msg, const std::vector<HWND>& dialogWindows) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    bool dialog = false;
    for (HWND w : dialogWindows)
        if (w == root) dialog = true;
    if (dialog && !ShownIn(root, msg.hwnd)) {
        // A control on a page not shown takes no keys: the user cannot reach it.
        if (IsKeyboardMessage(msg.message)) return;
        dialog = false;
    }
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
    // -1 is a message that could not be taken (another program's WM_COPYDATA or WM_SETTEXT too
    // large to copy in): it is lost, not the loop. Only the quit message ends it.
    for (BOOL got; (got = GetMessageW(&msg, nullptr, 0, 0)) != 0;)
        if (got > 0) DispatchFromLoop(msg, dialogWindows);
}

void Win32Application::RunLoop(bool showMainForm) {
    if (showMainForm && ShowMainForm) Guarded([&] { ShowMainForm(); });
    PumpUntilQuit(DialogWindows);
}

namespace {
// A box shown after the program has been asked to end (an error while exiting) must still
// wait for its OK: its own loop would take the pending quit and close at once. The quit is
// held back while the box is up and asked for again afterwards.
int ModalBox(HWND owner, const Text& text, const wchar_t* caption, UINT flags) {
    MSG quit{};
    const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EnsureCommonControls();
    const int answer = MessageBoxW(owner, W(text), caption, flags);
    if (quitPending) PostQuitMessage(static_cast<int>(quit.wParam));
    return answer;
}
}  // namespace

int Win32Application::ShowMessageBox(const Text& text, const Text& caption, std::uint32_t flags) {
    return ModalBox(GetActiveWindow(), text, W(caption), flags);
}

void Win32Application::ShowWarningDialog(const Text& text) {
    ModalBox(GetActiveWindow(), text, L"Warning", MB_OK | MB_ICONWARNING);
}

void ShowOwnerlessErrorBox(const Text& text, const Text& caption) {
    ModalBox(nullptr, text, W(caption), MB_OK | MB_ICONERROR);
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
        case WM_ENTERIDLE:
            menus_.Idle(wp);
            return 0;
        case WM_TIMER:
            if (wp != Win32Menu::kImageCheckTimer) break;
            menus_.CheckNextImage();
            return 0;
        case WM_CLOSE:
            return 0;  // never closed by anyone but the program
        default:
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

}  // namespace oxm::ui::win32
