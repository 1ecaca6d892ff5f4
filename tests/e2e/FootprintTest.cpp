// What an idle program has loaded: the common controls only once something that uses them is
// shown, and then version 6, the themed one; and nothing of the settings window once it is
// closed.
#include "e2e/E2ETest.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace e2e {
namespace {

// The paths of the common controls libraries a process has loaded, lower case.
std::vector<std::wstring> CommonControlsLoaded(HANDLE process) {
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules.data(),
                              static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL))
        return {L"(modules unreadable)"};
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> found;
    for (HMODULE m : modules) {
        wchar_t path[MAX_PATH] = {};
        if (!GetModuleFileNameExW(process, m, path, MAX_PATH)) continue;
        std::wstring p = path;
        std::transform(p.begin(), p.end(), p.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        if (p.size() >= 13 && p.compare(p.size() - 13, 13, L"\\comctl32.dll") == 0)
            found.push_back(p);
    }
    return found;
}

// Version 6 lives in the side-by-side store under its assembly's name (the file's own version
// information says 5.x under Wine).
bool IsVersionSix(const std::wstring& path) {
    return path.find(L"\\winsxs\\") != std::wstring::npos &&
           path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.") !=
               std::wstring::npos;
}

std::string Narrow(const std::vector<std::wstring>& paths) {
    std::string s;
    for (const auto& p : paths) s += std::string(p.begin(), p.end()) + " ";
    return s;
}

TEST_F(E2E, CommonControlsLoadOnlyWhenShownAndInVersionSix) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    // Idle and never opened: nothing of the common controls.
    EXPECT_TRUE(CommonControlsLoaded(app.Process()).empty())
        << Narrow(CommonControlsLoaded(app.Process()));

    // The tray menu draws its window icons through an image list.
    ASSERT_NE(OpenMenuByPostedHotkey(app), nullptr);
    ASSERT_TRUE(CloseMenu(app));
    auto loaded = CommonControlsLoaded(app.Process());
    ASSERT_EQ(loaded.size(), 1u) << Narrow(loaded);
    EXPECT_TRUE(IsVersionSix(loaded[0])) << Narrow(loaded);

    // The settings window's controls come from the same library, not from a second one.
    PostMessageW(app.AppWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));
    EXPECT_EQ(CommonControlsLoaded(app.Process()), loaded);
}

TEST_F(E2E, SettingsWindowShownAtStartUsesCommonControlsSix) {
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()); }));
    auto loaded = CommonControlsLoaded(app.Process());
    ASSERT_EQ(loaded.size(), 1u) << Narrow(loaded);
    EXPECT_TRUE(IsVersionSix(loaded[0])) << Narrow(loaded);
}

int ChildCount(HWND w) {
    int n = 0;
    EnumChildWindows(
        w, [](HWND, LPARAM count) -> BOOL { return ++*reinterpret_cast<int*>(count) > 0; },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

// What a user sees of the settings window, read from its controls.
struct Shown {
    std::vector<LRESULT> keys, checks;
    LRESULT page = -1, rules = -1, statusLength = -1;
    bool menu = false;
    bool operator==(const Shown&) const = default;
};

Shown ReadShown(HWND main) {
    Shown s;
    for (HWND e : Descendants(main, L"msctls_hotkey32"))
        s.keys.push_back(SendMessageW(e, HKM_GETHOTKEY, 0, 0));
    for (HWND b : Descendants(main, L"Button"))
        if ((GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK) == BS_CHECKBOX)
            s.checks.push_back(SendMessageW(b, BM_GETCHECK, 0, 0));
    for (HWND t : Descendants(main, WC_TABCONTROLW)) s.page = SendMessageW(t, TCM_GETCURSEL, 0, 0);
    for (HWND l : Descendants(main, WC_LISTVIEWW))
        s.rules = SendMessageW(l, LVM_GETITEMCOUNT, 0, 0);
    for (HWND b : Descendants(main, STATUSCLASSNAMEW))
        s.statusLength = LOWORD(SendMessageW(b, SB_GETTEXTLENGTHW, 0, 0));
    s.menu = GetMenu(main) != nullptr;
    return s;
}

void PrintTo(const Shown& s, std::ostream* os) {
    *os << "keys";
    for (LRESULT k : s.keys) *os << ' ' << k;
    *os << ", checks";
    for (LRESULT c : s.checks) *os << ' ' << c;
    *os << ", page " << s.page << ", rules " << s.rules << ", status " << s.statusLength
        << ", menu " << s.menu;
}

// Closed, the window keeps no control and the library they came from is unloaded; shown
// again, it reads as it did: the stored keys and options, the page last chosen, the rules.
TEST_F(E2E, ClosedSettingsWindowHoldsNoControlsAndShowsTheSameAgain) {
    const wchar_t* settings = L"Software\\Qualdrex\\oxmere";
    WriteValue(settings, L"keyHideWindow", REG_SZ, L"F9", 6);
    WriteDword(L"ExitRestoreWindow", 0);
    WriteValue(L"Software\\Qualdrex\\oxmere\\Rules\\1", L"Program", REG_SZ, L"notepad.exe", 24);
    StartOxmere();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app.Main(); }));
    PressChord({VK_CONTROL}, VK_TAB);
    PressChord({VK_CONTROL}, VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return ReadShown(app.Main()).page == 2; }));
    const Shown before = ReadShown(app.Main());
    ASSERT_EQ(before.keys.size(), 5u);
    EXPECT_EQ(before.keys[0], VK_F9);
    ASSERT_EQ(before.checks.size(), 4u);
    EXPECT_EQ(before.rules, 1);
    ASSERT_TRUE(before.menu);
    const HWND oldTab = Descendants(app.Main(), WC_TABCONTROLW).front();

    for (int round = 0; round < 2; ++round) {
        PostMessageW(app.Main(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return ChildCount(app.Main()) == 0; }))
            << ChildCount(app.Main()) << " controls left";
        EXPECT_FALSE(IsWindow(oldTab));
        EXPECT_EQ(GetMenu(app.Main()), nullptr);
        EXPECT_TRUE(WaitFor([&] { return CommonControlsLoaded(app.Process()).empty(); }))
            << Narrow(CommonControlsLoaded(app.Process()));

        PostMessageW(app.AppWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONDBLCLK);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Main()) != FALSE; }));
        EXPECT_EQ(ReadShown(app.Main()), before) << "round " << round;
        auto loaded = CommonControlsLoaded(app.Process());
        ASSERT_EQ(loaded.size(), 1u) << Narrow(loaded);
        EXPECT_TRUE(IsVersionSix(loaded[0])) << Narrow(loaded);
    }
}

}  // namespace
}  // namespace e2e
