// The floor the program is measured against: the least a tray utility can be on Win32. One
// hidden top-level window, one notification icon, a message loop; built with the program's
// flags.
//
// Built again with one of the OXM_FLOOR_* definitions below (bench/bench.cmake), each variant
// adds one thing the program has, so that the idle memory of each can be measured on its own
// (scripts/bench.sh, section "breakdown"). The plain floor defines none.
//   OXM_FLOOR_COMCTL      loads the common controls (an import), without registering classes
//   OXM_FLOOR_INIT        and registers their classes (InitCommonControlsEx)
//   OXM_FLOOR_IMAGELIST   and makes a 16 x 16 image list holding the icon
//   OXM_FLOOR_MANIFEST    (in the build) a manifest that binds version 6 of the common controls
//   OXM_FLOOR_WINDOW      a second hidden top-level window with its own class and icons
//   OXM_FLOOR_MENUBAR     and the program's menu bar on it
//   OXM_FLOOR_TRAYMENU    a pop-up menu of four items built at start (never shown)
//   OXM_FLOOR_FONT        a Tahoma font made and measured with, as the settings window does
//   OXM_FLOOR_CXX         the C++ runtime in use: strings, a map, a function, a caught exception
//   OXM_FLOOR_HOOK        a WH_GETMESSAGE hook on the thread
//   OXM_FLOOR_HOTKEYS     three hotkeys held
//   OXM_FLOOR_MENU        a WM_HOTKEY (posted by the benchmark) shows a plain pop-up menu of
//                         every titled window where the program's menu key shows its menu:
//                         the tray menu's floor (oxm_bench menu-floor)
#include <windows.h>

#include <shellapi.h>
#if defined(OXM_FLOOR_COMCTL)
#include <commctrl.h>
#endif
#if defined(OXM_FLOOR_CXX)
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#endif

namespace {
constexpr UINT kCallback = WM_APP + 1;

NOTIFYICONDATAW IconData(HWND w) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = w;
    nid.uID = 1;
    return nid;
}

#if defined(OXM_FLOOR_MENU)
struct MenuFill {
    HMENU menu;
    UINT id;
};

void ShowWindowMenu(HWND w) {
    MenuFill fill{CreatePopupMenu(), 1};
    EnumWindows(
        [](HWND window, LPARAM p) -> BOOL {
            auto& f = *reinterpret_cast<MenuFill*>(p);
            wchar_t title[256];
            if (GetWindowTextW(window, title, 256) > 0)
                AppendMenuW(f.menu, MF_STRING, f.id++, title);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&fill));
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    SetForegroundWindow(w);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    TrackPopupMenuEx(fill.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY | align,
                     area.right - area.left, area.bottom - area.top, w, nullptr);
    PostMessageW(w, WM_NULL, 0, 0);
    DestroyMenu(fill.menu);
}
#endif

LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
#if defined(OXM_FLOOR_MENU)
    if (msg == WM_HOTKEY) {
        ShowWindowMenu(w);
        return 0;
    }
#endif
    if (msg == WM_DESTROY) {
        NOTIFYICONDATAW nid = IconData(w);
        Shell_NotifyIconW(NIM_DELETE, &nid);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

#if defined(OXM_FLOOR_HOOK)
LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    return CallNextHookEx(nullptr, code, wp, lp);
}
#endif

#if defined(OXM_FLOOR_CXX)
std::map<std::wstring, std::function<int()>> g_table;
#endif

void Extra(HINSTANCE instance, HWND w) {
    (void)instance;
    (void)w;
#if defined(OXM_FLOOR_COMCTL)
    ImageList_Destroy(nullptr);  // any import loads the library
#endif
#if defined(OXM_FLOOR_INIT)
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                              ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
#endif
#if defined(OXM_FLOOR_IMAGELIST)
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 16, 16);
    ImageList_ReplaceIcon(list, -1, LoadIconW(nullptr, IDI_APPLICATION));
#endif
#if defined(OXM_FLOOR_WINDOW)
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"OxmFloorMain";
    RegisterClassW(&wc);
    HMENU bar = nullptr;
#if defined(OXM_FLOOR_MENUBAR)
    bar = CreateMenu();
    const wchar_t* const tops[] = {L"&File", L"&Help"};
    const wchar_t* const items[] = {L"&Hide Window", L"&About", L"E&xit"};
    for (const wchar_t* top : tops) {
        HMENU sub = CreatePopupMenu();
        for (const wchar_t* item : items) AppendMenuW(sub, MF_STRING, 1, item);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), top);
    }
#endif
    HWND main = CreateWindowExW(
        WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, L"OxmFloorMain", L"OxmFloor settings",
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
        CW_USEDEFAULT, 303, 312, nullptr, bar, instance, nullptr);
    SendMessageW(main, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
    SendMessageW(main, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(wc.hIcon));
#endif
#if defined(OXM_FLOOR_TRAYMENU)
    HMENU popup = CreatePopupMenu();
    const wchar_t* const items[] = {L"Show Main Window", L"Exit Program", L"About", L"Help Topic"};
    for (const wchar_t* item : items) AppendMenuW(popup, MF_STRING, 1, item);
#endif
#if defined(OXM_FLOOR_FONT)
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, L"Restore windows when program exits", 34, &size);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
#endif
#if defined(OXM_FLOOR_CXX)
    try {
        g_table[L"one"] = [] { return 1; };
        throw std::runtime_error("unused");
    } catch (const std::exception&) {
        g_table[L"two"] = [] { return 2; };
    }
#endif
#if defined(OXM_FLOOR_HOOK)
    SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId());
#endif
#if defined(OXM_FLOOR_HOTKEYS)
    const UINT keys[] = {VK_F4, VK_F3, VK_F2};
    for (UINT vk : keys) RegisterHotKey(w, static_cast<int>(vk), MOD_NOREPEAT, vk);
#endif
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"OxmFloorWindow";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"OxmFloor", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                             nullptr, instance, nullptr);
    Extra(instance, w);
    NOTIFYICONDATAW nid = IconData(w);
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kCallback;
    nid.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpyW(nid.szTip, L"OxmFloor");
    Shell_NotifyIconW(NIM_ADD, &nid);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
