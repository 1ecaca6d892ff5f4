// Puts a running Oxmere in the state a screenshot needs and prints the screen rectangle to
// crop, as "x y width height". Built and run under Wine by scripts/screenshots.sh.
//   shown <title>   waits for a window with that title to show
//   main            waits for the main window to show and brings it to the front
//   page <n>        selects page n of the main window as the arrow keys on its tabs do
//   hide <title>    hides the window with that title as the quick-hide hotkey does
//   menu            opens the program menu as its hotkey does
//   about           opens the About box from the Help menu
//   finder          opens the window finder as its hotkey (F7, stored beforehand) does
//   rule            opens the rule dialog with "Add..." on the page "More" (shown beforehand)
//   close           closes an open menu, About box, finder or rule dialog
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>

#include "forms/MenuCommands.h"

namespace {

using oxm::kCmdAbout;

bool WaitFor(const std::function<bool()>& cond) {
    for (int i = 0; i < 3000; ++i) {
        if (cond()) return true;
        Sleep(10);
    }
    return false;
}

HWND Main() { return FindWindowW(L"TFrmOxmereMain", nullptr); }

HWND VisibleTop(const wchar_t* className) {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, className, nullptr)) != nullptr)
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

HWND Child(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found;
    } s{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM lp) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(lp);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (_wcsicmp(name, s.className) != 0) return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

int Print(HWND w) {
    if (!w) {
        std::fprintf(stderr, "window not found\n");
        return 1;
    }
    RECT r;
    GetWindowRect(w, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Rectangles in real pixels, whatever the screen's DPI.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::wstring cmd = argc > 1 ? argv[1] : L"";
    if (cmd == L"shown" && argc > 2) {
        HWND w = nullptr;
        return WaitFor([&] {
            return (w = FindWindowW(nullptr, argv[2])) != nullptr && IsWindowVisible(w);
        })
                   ? 0
                   : 1;
    }
    HWND main = nullptr;
    if (!WaitFor([&] { return (main = Main()) != nullptr; })) {
        std::fprintf(stderr, "Oxmere is not running\n");
        return 1;
    }
    if (cmd == L"main") {
        const bool front = WaitFor([&] {
            if (!IsWindowVisible(main)) return false;
            SetForegroundWindow(main);
            return GetForegroundWindow() == main;
        });
        return Print(front ? main : nullptr);
    }
    if (cmd == L"page" && argc > 2) {
        const int page = _wtoi(argv[2]);
        HWND tab = Child(main, WC_TABCONTROLW);
        if (!tab) return Print(nullptr);
        // The tab control moves its selection with the arrow keys and tells its parent, as it
        // does for a click.
        const bool ok = WaitFor([&] {
            const int current = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
            if (current == page) return true;
            PostMessageW(tab, WM_KEYDOWN, current < page ? VK_RIGHT : VK_LEFT, 1);
            Sleep(50);
            return static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) == page;
        });
        return Print(ok ? main : nullptr);
    }
    if (cmd == L"hide" && argc > 2) {
        HWND target = FindWindowW(nullptr, argv[2]);
        if (!target) return Print(nullptr);
        WaitFor([&] {
            SetForegroundWindow(target);
            return GetForegroundWindow() == target;
        });
        PostMessageW(main, WM_HOTKEY, 0, MAKELPARAM(0, VK_F4));
        return WaitFor([&] { return !IsWindowVisible(target); }) ? 0 : 1;
    }
    if (cmd == L"menu") {
        PostMessageW(main, WM_HOTKEY, 0, MAKELPARAM(0, VK_F2));
        HWND menu = nullptr;
        WaitFor([&] { return (menu = VisibleTop(L"#32768")) != nullptr; });
        return Print(menu);
    }
    if (cmd == L"about") {
        // From the front, as a user opens it, so the box comes up active.
        WaitFor([&] {
            SetForegroundWindow(main);
            return GetForegroundWindow() == main;
        });
        PostMessageW(main, WM_COMMAND, kCmdAbout, 0);
        HWND box = nullptr;
        WaitFor([&] { return (box = VisibleTop(L"TFrmAbout")) != nullptr; });
        return Print(box);
    }
    if (cmd == L"finder") {
        PostMessageW(main, WM_HOTKEY, 0, MAKELPARAM(0, VK_F7));
        HWND finder = nullptr;
        WaitFor([&] { return (finder = VisibleTop(L"TFrmFinder")) != nullptr; });
        return Print(finder);
    }
    if (cmd == L"rule") {
        HWND add = nullptr;
        EnumChildWindows(
            main,
            [](HWND w, LPARAM lp) -> BOOL {
                wchar_t text[16] = {};
                GetWindowTextW(w, text, 16);
                if (!IsWindowVisible(w) || wcscmp(text, L"Add...") != 0) return TRUE;
                *reinterpret_cast<HWND*>(lp) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&add));
        if (!add) return Print(nullptr);
        PostMessageW(add, BM_CLICK, 0, 0);
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = VisibleTop(L"TFrmHideRule")) != nullptr; });
        return Print(dialog);
    }
    if (cmd == L"close") {
        if (HWND dialog = VisibleTop(L"TFrmHideRule")) PostMessageW(dialog, WM_CLOSE, 0, 0);
        if (HWND menu = VisibleTop(L"#32768")) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
        if (HWND box = VisibleTop(L"TFrmAbout")) PostMessageW(box, WM_CLOSE, 0, 0);
        if (HWND finder = VisibleTop(L"TFrmFinder"))
            PostMessageW(GetWindow(finder, GW_CHILD), WM_KEYDOWN, VK_ESCAPE, 1);
        return WaitFor([] {
            return !VisibleTop(L"#32768") && !VisibleTop(L"TFrmAbout") &&
                   !VisibleTop(L"TFrmFinder") && !VisibleTop(L"TFrmHideRule");
        })
                   ? 0
                   : 1;
    }
    std::fprintf(stderr,
                 "usage: shothelper main | page <n> | hide <title> | menu | about | finder | rule "
                 "| close\n");
    return 2;
}
