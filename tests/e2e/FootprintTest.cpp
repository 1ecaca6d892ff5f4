// What an idle program has loaded: the common controls only once something that uses them is
// shown, and then version 6, the themed one.
#include "e2e/E2ETest.h"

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

}  // namespace
}  // namespace e2e
