// The measuring side of scripts/bench.sh. Each mode measures one thing and prints result rows
// ("| measure | figure | target | verdict |") for the report, plus "key=value" lines the script
// reads; everything else it prints is a log.
//
//   oxm_bench ready <floor|floor-X|oxmere> [shown]   start one, print ready_ms=, leave it
//                                    running; "shown": Oxmere started with its settings window
//                                    on screen, which is then closed as a user closes it
//   oxm_bench stop <floor|floor-X|oxmere>    close it the way its user would
//   oxm_bench menu [runs]            tray menu rebuild, 1,000 windows + 500 hidden, vs a bare pass
//   oxm_bench menu-floor [rounds] [windows]   Oxmere.exe's tray menu, key to on screen, against
//                                    a plain menu of every titled window (100 and 1,000
//                                    windows, or the number given)
//   oxm_bench finder [runs]          window finder vs tray menu, command to on screen, 1,000
//                                    windows; and each keystroke's filter and redraw
//   oxm_bench hung                   10 hung programs: rebuild, HideWindow, ShowHiddenWindow
//   oxm_bench hotkey [presses]       hotkey press to window hidden
//   oxm_bench hook [moves]           the minimise-button mouse hook: its longest call, and
//                                    mouse input delay with a hung window on the desktop
//   oxm_bench command [rounds]       a command's round trip vs a bare WM_COPYDATA sender
//                                    (bench/CommandBench.cpp)
//   oxm_bench drill-hideall | drill-f4 | drill-registry | drill-taskbar | drill-hungkill
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "engine/HideRules.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "forms/MainForm.h"
#include "forms/win32/FinderWindow.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32MouseHook.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Processes.h"
#include "support/TestThread.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/ImageList.h"

using namespace e2e;

namespace {

constexpr wchar_t kTargetClass[] = L"OxmBenchTarget";

double Now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Max(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void Row(const char* measure, const std::string& figure, const char* target, const char* verdict) {
    std::printf("| %s | %s | %s | %s |\n", measure, figure.c_str(), target, verdict);
    std::fflush(stdout);
}

std::string Fmt(const char* f, double a, double b = 0, double c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

void Log(const char* f, double a = 0, double b = 0, double c = 0) {
    std::printf("# %s\n", Fmt(f, a, b, c).c_str());
    std::fflush(stdout);
}

// ---- other programs' windows ------------------------------------------------------------------

struct Targets {
    Launched proc;
    std::vector<HWND> windows;
    ~Targets() {
        if (proc.process) {
            TerminateProcess(proc.process, 0);
            WaitExit(proc.process);
            CloseHandle(proc.process);
        }
    }
};

bool StartTargets(Targets& t, int count, const std::wstring& prefix,
                  const wchar_t* hangEvent = nullptr) {
    std::wstring args = std::to_wstring(count) + L" \"" + prefix + L"\"";
    if (hangEvent) args += std::wstring(L" ") + hangEvent;
    t.proc = Launch(ExeFolder() + L"OxmTargets.exe", args);
    if (!t.proc.process) return false;
    return WaitFor(
        [&] {
            t.windows = TopWindows(t.proc.pid, kTargetClass);
            if (static_cast<int>(t.windows.size()) != count) return false;
            for (HWND w : t.windows)
                if (!IsWindowVisible(w)) return false;
            return true;
        },
        120000);
}

int CountVisible(const std::vector<HWND>& ws) {
    int n = 0;
    for (HWND w : ws) n += IsWindowVisible(w) ? 1 : 0;
    return n;
}

// The engine, in this process, over the real window system.
struct Engine {
    oxm::win32::Win32PlatformServices services;
    Engine() {
        oxm::SetPlatform(services.MakePlatform());
        oxm::VisibleWindows.Clear();
        oxm::HiddenWindows.Clear();
    }
    ~Engine() {
        oxm::VisibleWindows.Clear();
        oxm::HiddenWindows.Clear();
        oxm::SetPlatform(oxm::Platform{});
    }
};

oxm::WinHandle H(HWND w) { return oxm::win32::FromHwnd(w); }

// The items of a menu taller than the screen that are on screen when it opens: it shows from
// its first item, one menu line each.
int ItemsOnScreen() {
    return GetSystemMetrics(SM_CYSCREEN) / std::max(1, GetSystemMetrics(SM_CYMENU));
}

// What the tray icon's menu does before it is on screen: the form's rebuild, the menu handle,
// and the images of the items the opened menu draws (looked up as it first draws them).
struct MenuRebuild {
    oxm::TFrmOxmereMain form;
    oxm::ui::win32::Win32ImageList images{16};
    int lastItems = 0;
    int lastImages = 0;
    MenuRebuild() { form.imglistWindowsIcon.Peer = &images; }
    ~MenuRebuild() { form.imglistWindowsIcon.Peer = nullptr; }
    double Run() {
        const double t0 = Now();
        form.pmnuTrayPopup();
        oxm::win32::UniqueHmenu menu =
            oxm::ui::win32::BuildMenu(form.pmnuTray.Items, true, 1, true);
        DrawOnScreenItems();
        const double t1 = Now();
        lastItems = GetMenuItemCount(menu.get());
        lastImages = form.imglistWindowsIcon.Count();
        return t1 - t0;
    }
    void DrawOnScreenItems() {
        auto& items = form.pmnuTray.Items;
        const int n = std::min(items.Count(), ItemsOnScreen());
        for (int i = 0; i < n; ++i) form.pmnuTray.ImageOf(items.Items(i));
    }
};

// The window system with a stopwatch on every question the listing asks, by kind.
struct TimedWindowSystem : oxm::IWindowInspector, oxm::IWindowEnumerator, oxm::IFileIcons {
    oxm::win32::Win32WindowSystem& real;
    struct Tally {
        int calls = 0;
        double ms = 0;
    };
    std::map<std::string, Tally> tally;
    explicit TimedWindowSystem(oxm::win32::Win32WindowSystem& r) : real(r) {}
    template <typename F>
    auto Time(const char* what, F&& f) {
        const double t0 = Now();
        auto result = f();
        Tally& t = tally[what];
        ++t.calls;
        t.ms += Now() - t0;
        return result;
    }
    using W = oxm::WinHandle;
    bool IsWindow(W w) override {
        return Time("IsWindow", [&] { return real.IsWindow(w); });
    }
    bool IsWindowVisible(W w) override {
        return Time("visibility (WS_VISIBLE style bit)", [&] { return real.IsWindowVisible(w); });
    }
    W GetOwner(W w) override {
        return Time("owner (GetWindow GW_OWNER)", [&] { return real.GetOwner(w); });
    }
    oxm::Text WindowText(W w) override {
        return Time("title (InternalGetWindowText)", [&] { return real.WindowText(w); });
    }
    oxm::Text WholeWindowText(W w) override {
        return Time("whole title", [&] { return real.WholeWindowText(w); });
    }
    oxm::Text ClassNameOf(W w) override {
        return Time("icon: class name", [&] { return real.ClassNameOf(w); });
    }
    oxm::IconHandle QueryIconMessage(W w, int kind, bool& answered) override {
        return Time("icon: WM_GETICON", [&] { return real.QueryIconMessage(w, kind, answered); });
    }
    oxm::IconHandle GetClassIcon(W w, bool small) override {
        return Time("icon: class icons", [&] { return real.GetClassIcon(w, small); });
    }
    bool IsHung(W w) override {
        return Time("IsHung", [&] { return real.IsHung(w); });
    }
    bool IsCloaked(W w) override {
        return Time("cloaked (DwmGetWindowAttribute)", [&] { return real.IsCloaked(w); });
    }
    W FindChildWindow(W w, const oxm::Text& c) override {
        return Time("icon: hosted window", [&] { return real.FindChildWindow(w, c); });
    }
    oxm::Text ProgramPath(W w) override {
        return Time("icon: program path", [&] { return real.ProgramPath(w); });
    }
    std::optional<std::uint32_t> IntegrityLevel(W w) override { return real.IntegrityLevel(w); }
    std::optional<std::uint32_t> OwnIntegrityLevel() override { return real.OwnIntegrityLevel(); }
    W GetRootOwner(W w) override { return real.GetRootOwner(w); }
    W GetLastActivePopup(W w) override { return real.GetLastActivePopup(w); }
    std::vector<W> OwnedWindows(W w) override { return real.OwnedWindows(w); }
    void EnumWindows(const std::function<bool(W)>& cb) override {
        Time("EnumWindows itself", [&] {
            real.EnumWindows(cb);
            return 0;
        });
    }
    W FindByClass(const oxm::Text& c) override { return real.FindByClass(c); }
    std::vector<W> FindAllByClass(const oxm::Text& c) override {
        return Time("taskbars (FindWindowExW, once)", [&] { return real.FindAllByClass(c); });
    }
    oxm::IconHandle LoadSmallIcon(const oxm::Text& p) override {
        return Time("icon: ExtractIconExW", [&] { return real.LoadSmallIcon(p); });
    }
    void DestroyIcon(oxm::IconHandle i) override { real.DestroyIcon(i); }
};

// The rules read one by one, in the order and with the calls they were first written with:
// what the listing must still give, window for window and caption for caption.
std::vector<std::pair<HWND, std::wstring>> ListingByTheOldRules() {
    struct Ctx {
        std::vector<std::pair<HWND, std::wstring>> out;
        HWND app;
    } ctx{{}, oxm::win32::ToHwnd(oxm::ApplicationWindow())};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto& c = *reinterpret_cast<Ctx*>(p);
            HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrW(w, GWLP_HWNDPARENT));
            if (!IsWindow(w) || !IsWindowVisible(w) || owner) return TRUE;
            wchar_t title[256] = {}, cls[256] = {};
            InternalGetWindowText(w, title, 255);
            GetClassNameW(w, cls, 255);
            if (!title[0] || w == c.app || std::wcscmp(title, L"Program Manager") == 0 ||
                std::wcscmp(cls, L"Shell_TrayWnd") == 0)
                return TRUE;
            c.out.emplace_back(w, std::wstring(title).substr(0, 35));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.out;
}

double BarePass() {
    const double t0 = Now();
    EnumWindows(
        [](HWND w, LPARAM) -> BOOL {
            wchar_t buf[256];
            GetWindowTextW(w, buf, 255);
            return TRUE;
        },
        0);
    return Now() - t0;
}

// ---- ready, stop ------------------------------------------------------------------------------

bool HotkeysHeldElsewhere() {
    for (UINT vk : {VK_F4, VK_F3, VK_F2}) {
        if (RegisterHotKey(nullptr, 0x7A00, 0, vk)) {
            UnregisterHotKey(nullptr, 0x7A00);
            return false;
        }
    }
    return true;
}

// "oxmere", "oxmere-<name>" (Oxmere<name>.exe, another build put next to it), "floor" or
// "floor-<variant>" (OxmFloor<variant>.exe, see bench/bench.cmake).
bool IsOxmere(const std::wstring& which) { return which.rfind(L"oxmere", 0) == 0; }

std::wstring ExeOf(const std::wstring& which) {
    if (which == L"oxmere") return L"Oxmere.exe";
    if (which.rfind(L"oxmere-", 0) == 0) return L"Oxmere" + which.substr(7) + L".exe";
    if (which.rfind(L"floor-", 0) == 0) return L"OxmFloor" + which.substr(6) + L".exe";
    return L"OxmFloor.exe";
}

int Ready(const std::wstring& which, bool shown) {
    const bool oxmere = IsOxmere(which);
    const std::wstring exe = ExeFolder() + ExeOf(which);
    const wchar_t* iconOwnerClass = oxmere ? L"TApplication" : L"OxmFloorWindow";
    const double t0 = Now();
    Launched p = Launch(exe, oxmere && !shown ? L"/startMin" : L"");
    if (!p.process) return 2;
    // Waits for the program's first wait for input without a request to the server in between:
    // polling while it starts takes server time from it (1 ms polling was seen to add to the
    // start). The first input idle usually comes once the icon and the hotkeys are there, but
    // under load it can come earlier, so the conditions themselves decide, checked every 5 ms.
    WaitForInputIdle(p.process, 60000);
    HWND owner = nullptr;
    // The tray icon is added after the hotkeys are registered, so the hotkey probe only runs once
    // the icon is there and cannot take a key before the program does.
    for (;;) {
        if (!owner) owner = FirstTopWindow(p.pid, iconOwnerClass);
        if (owner && NotifyIconExists(owner, 1) && (!oxmere || HotkeysHeldElsewhere())) break;
        if (WaitForSingleObject(p.process, 5) == WAIT_OBJECT_0 || Now() - t0 > 60000) return 3;
    }
    std::printf("ready_ms=%.1f\n", Now() - t0);
    if (shown) {
        HWND main = FirstTopWindow(p.pid, L"TFrmOxmereMain");
        while (!IsWindowVisible(main) && Now() - t0 < 60000) Sleep(5);
        UpdateWindow(main);  // painted once, as a user sees it
        PostMessageW(main, WM_CLOSE, 0, 0);
        while (IsWindowVisible(main) && Now() - t0 < 60000) Sleep(5);
    }
    CloseHandle(p.process);
    return 0;
}

int Stop(const std::wstring& which) {
    const bool oxmere = IsOxmere(which);
    HWND w = FindWindowW(oxmere ? L"TFrmOxmereMain" : L"OxmFloorWindow", nullptr);  // any variant
    if (!w) return 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (oxmere)
        PostMessageW(w, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
    else
        PostMessageW(w, WM_CLOSE, 0, 0);
    if (p && !WaitExit(p)) TerminateProcess(p, 1);
    if (p) CloseHandle(p);
    return 0;
}

// ---- tray menu rebuild ------------------------------------------------------------------------

int Menu(int runs) {
    Targets t;
    if (!StartTargets(t, 1500, L"Menu target")) return 2;
    Engine engine;
    for (int i = 0; i < 500; ++i) oxm::HideWindow(H(t.windows[static_cast<size_t>(i)]), true);
    if (!WaitFor([&] { return CountVisible(t.windows) == 1000; }, 60000)) return 3;
    MenuRebuild rebuild;
    rebuild.Run();
    BarePass();
    std::vector<double> full, bare;
    for (int r = 0; r < runs; ++r) {
        // Alternate which goes first, so neither always runs on a warmer cache.
        if (r % 2) {
            full.push_back(rebuild.Run());
            bare.push_back(BarePass());
        } else {
            bare.push_back(BarePass());
            full.push_back(rebuild.Run());
        }
    }
    // Where the time goes: the window records, the icons of the items on screen, the menu.
    std::vector<double> records, icons, handle;
    for (int r = 0; r < 5; ++r) {
        double t0 = Now();
        oxm::RefreshVisibleWindows();
        records.push_back(Now() - t0);
        t0 = Now();
        const int onScreen = std::min(oxm::VisibleWindows.Count(), ItemsOnScreen());
        for (int i = 0; i < onScreen; ++i)
            oxm::QueryWindowIcon(oxm::VisibleWindows.Items(i).Handle);
        icons.push_back(Now() - t0);
        rebuild.form.pmnuTrayPopup();
        t0 = Now();
        oxm::ui::win32::BuildMenu(rebuild.form.pmnuTray.Items, true, 1, true);
        handle.push_back(Now() - t0);
    }
    Log("rebuild split (medians): window records %.1f ms; icons of the %.0f items on screen %.1f "
        "ms",
        Median(records), ItemsOnScreen(), Median(icons));
    Log("menu handle %.1f ms", Median(handle));
    const double ratio = Median(full) / Median(bare);
    Log("visible listed %.0f, hidden listed %.0f, menu items %.0f", oxm::VisibleWindows.Count(),
        oxm::HiddenWindows.Count(), rebuild.lastItems);
    Log("images put in the list by the opened menu: %.0f", rebuild.lastImages);

    // The listing is the one the rules give read one by one.
    oxm::RefreshVisibleWindows();
    const auto expected = ListingByTheOldRules();
    bool same = static_cast<int>(expected.size()) == oxm::VisibleWindows.Count();
    for (int i = 0; same && i < oxm::VisibleWindows.Count(); ++i) {
        const auto& rec = oxm::VisibleWindows.Items(i);
        same = H(expected[static_cast<size_t>(i)].first) == rec.Handle &&
               oxm::win32::FromW(expected[static_cast<size_t>(i)].second) == rec.Caption;
    }
    Log(same ? "listing identical to the rules read one by one (%.0f windows)"
             : "LISTING DIFFERS from the rules read one by one (%.0f expected)",
        static_cast<double>(expected.size()));

    // One rebuild with a stopwatch on every question, medians of 5.
    {
        TimedWindowSystem timed(engine.services.Windows());
        oxm::Platform p = engine.services.MakePlatform();
        p.inspector = &timed;
        p.enumerator = &timed;
        p.fileIcons = &timed;
        oxm::SetPlatform(p);
        std::map<std::string, std::vector<double>> ms, calls;
        std::vector<double> building;
        rebuild.Run();  // the program icons loaded once, as on any opening but the first
        for (int r = 0; r < 5; ++r) {
            timed.tally.clear();
            const double t0 = Now();
            rebuild.Run();
            const double total = Now() - t0;
            double asked = 0;
            for (auto& [what, t] : timed.tally) {
                ms[what].push_back(t.ms);
                calls[what].push_back(t.calls);
                if (what != "EnumWindows itself") asked += t.ms;
            }
            // EnumWindows' time holds the questions asked from its callback.
            const double enumMs = timed.tally["EnumWindows itself"].ms;
            double inside = 0;
            for (auto& [what, t] : timed.tally)
                if (what.rfind("icon:", 0) != 0 && what != "EnumWindows itself" &&
                    what.rfind("taskbars", 0) != 0)
                    inside += t.ms;
            ms["EnumWindows itself"].back() = enumMs - inside;
            building.push_back(total - (asked + enumMs - inside));
        }
        for (auto& [what, v] : ms)
            std::printf("# per-call | %s | %.0f | %.1f |\n", what.c_str(), Median(calls[what]),
                        Median(v));
        std::printf(
            "# per-call | records, menu items, image list, menu handle (the rest) | | %.1f |\n",
            Median(building));
        oxm::SetPlatform(engine.services.MakePlatform());
    }
    std::printf("menu_ms=%.2f bare_ms=%.2f\n", Median(full), Median(bare));
    Row("Tray menu rebuild, 1,000 windows + 500 hidden (median)", Fmt("%.1f ms", Median(full)), "",
        "");
    Row("Bare EnumWindows + GetWindowTextW, same desktop (median)", Fmt("%.1f ms", Median(bare)),
        "", "");
    Row("Menu rebuild / bare pass", Fmt("%.2f x", ratio), "<= 2 x", ratio <= 2 ? "met" : "missed");
    return 0;
}

// ---- window finder ----------------------------------------------------------------------------

// The menu is on screen once its loop first has nothing to do: drawn, and waiting for the user.
// The owner hears of it (WM_ENTERIDLE); the run then ends the menu.
WNDPROC g_ownerProc = nullptr;
double g_menuIdleAt = 0;
LRESULT CALLBACK MenuIdleWatch(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENTERIDLE && wp == MSGF_MENU && g_menuIdleAt == 0) {
        g_menuIdleAt = Now();
        EndMenu();
    }
    return CallWindowProcW(g_ownerProc, w, msg, wp, lp);
}

int Finder(int runs) {
    Targets t;
    if (!StartTargets(t, 1000, L"Finder target")) return 2;
    Engine engine;
    // The user's locale lower-cases the rows and what is typed, as in the program.
    oxm::win32::Win32Keyboard keyboard;
    oxm::win32::Win32Processes processes;
    engine.services.SetKeyboard(&keyboard);
    oxm::Platform platform = engine.services.MakePlatform();
    platform.processes = &processes;
    oxm::SetPlatform(platform);
    oxm::ui::win32::Win32Application app(GetModuleHandleW(nullptr));
    oxm::ui::Application().Peer = &app;
    MenuRebuild rebuild;
    oxm::TFrmOxmereMain& form = rebuild.form;
    form.pmnuTray.Peer = &app.Menus();
    oxm::win32::FinderWindow window(form.Finder, app, app.Hwnd());
    form.Finder.Peer = &window;
    g_ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(app.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuIdleWatch)));
    const RECT work = [] {
        RECT r{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }();
    // From the command to the menu on screen, as the menu key opens it.
    auto menu = [&] {
        g_menuIdleAt = 0;
        const double t0 = Now();
        form.pmnuTray.Popup(work.right, work.bottom);
        Pump();
        return g_menuIdleAt > 0 ? g_menuIdleAt - t0 : -1;
    };
    // From the command to the finder on screen, its rows drawn; then Esc.
    auto finder = [&] {
        const double t0 = Now();
        form.Finder.Open(0, 0);
        RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const double t1 = Now();
        form.Finder.KeyDown(oxm::FinderKey::Escape, false, false, 1);
        Pump();
        return t1 - t0;
    };
    menu();
    finder();
    if (menu() < 0) {
        Log("the menu never reported itself idle (WM_ENTERIDLE): no comparison");
        return 3;
    }
    std::vector<double> menus, finders, ratios;
    for (int r = 0; r < runs; ++r) {
        // Alternate which goes first, so neither always runs on a warmer cache.
        double m, f;
        if (r % 2) {
            f = finder();
            m = menu();
        } else {
            m = menu();
            f = finder();
        }
        menus.push_back(m);
        finders.push_back(f);
        ratios.push_back(f / m);
    }
    const int listed = oxm::VisibleWindows.Count();

    // Each keystroke: the edit box's change, the filter over every row, the rows redrawn.
    form.Finder.Open(0, 0);
    HWND edit = FindWindowExW(window.Hwnd(), nullptr, L"Edit", nullptr);
    RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // What the finder does once it is painted (on its timer), before the user can type.
    const double fillAt = Now();
    form.Finder.FillPrograms();
    const double fill = Now() - fillAt;
    const int rows = form.Finder.Count();
    std::vector<double> keys, firstKeys, newCounts;
    constexpr wchar_t kTyped[] = L"finder target 99";
    for (int r = 0; r < runs; ++r) {
        SetWindowTextW(edit, L"");
        RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        for (const wchar_t* c = kTyped; *c; ++c) {
            const int before = form.Finder.Count();
            const double t0 = Now();
            SendMessageW(edit, WM_CHAR, *c, 1);
            RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            keys.push_back(Now() - t0);
            if (c == kTyped) firstKeys.push_back(keys.back());
            // These move the scroll bar and draw most rows again.
            if (form.Finder.Count() != before) newCounts.push_back(keys.back());
        }
    }
    const int left = form.Finder.Count();
    // Where a keystroke's time goes: the form's own work, and the question it asks of each row.
    std::vector<double> formOnly, exists, owners, lowered;
    for (int r = 0; r < 5; ++r) {
        double t0 = Now();
        form.Finder.SetQuery(r % 2 ? u"f" : u"finder target 9");
        formOnly.push_back(Now() - t0);
        auto& sys = oxm::Sys();
        t0 = Now();
        for (HWND w : t.windows) sys.inspector->IsWindow(H(w));
        exists.push_back(Now() - t0);
        t0 = Now();
        for (HWND w : t.windows) sys.processes->ProcessIdOf(H(w));
        owners.push_back(Now() - t0);
        t0 = Now();
        for (HWND w : t.windows) sys.keyboard->LowerCase(u"Finder target 1000\nOxmTargets.exe");
        lowered.push_back(Now() - t0);
    }
    Log("a keystroke in the form alone (no drawing) %.1f ms; over 1,000 windows: IsWindow %.1f ms, "
        "process id %.1f ms",
        Median(formOnly), Median(exists), Median(owners));
    Log("lower-casing 1,000 titles %.1f ms", Median(lowered));
    Log("reading every row's program name, after the first paint: %.1f ms", fill);
    form.Finder.KeyDown(oxm::FinderKey::Escape, false, false, 1);
    Pump();
    SetWindowLongPtrW(app.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ownerProc));
    form.Finder.Peer = nullptr;
    form.pmnuTray.Peer = nullptr;
    oxm::ui::Application().Peer = nullptr;

    Log("windows listed %.0f; finder rows %.0f, after typing \"finder target 99\" %.0f", listed,
        rows, left);
    std::printf("finder_ms=%.2f menu_ms=%.2f key_ms=%.2f\n", Median(finders), Median(menus),
                Median(keys));
    Row("Window finder, command to on screen, 1,000 windows (median)",
        Fmt("%.1f ms", Median(finders)), "", "");
    Row("Tray menu, command to on screen, same windows (median)", Fmt("%.1f ms", Median(menus)), "",
        "");
    Row("Finder / tray menu, open time (median of the runs' ratios)", Fmt("%.2f x", Median(ratios)),
        "<= 1 x", Median(ratios) <= 1 ? "met" : "missed");
    Row("Finder keystroke: filter and redraw, 1,000 rows (median / max)",
        Fmt("%.2f / %.2f ms", Median(keys), Max(keys)), "< 16 ms",
        Max(keys) < 16 ? "met" : "missed");
    Row("Finder keystrokes that change the number of rows (median / max)",
        Fmt("%.2f / %.2f ms", Median(newCounts), Max(newCounts)), "< 16 ms",
        Max(newCounts) < 16 ? "met" : "missed");
    Row("Finder first keystroke (every row still matches; median)",
        Fmt("%.2f ms", Median(firstKeys)), "< 16 ms", Median(firstKeys) < 16 ? "met" : "missed");
    return 0;
}

// ---- tray menu against its floor --------------------------------------------------------------

// The visible pop-up menu of the process, or null. Asks only for windows of the menu's class,
// so that a poll costs the programs being measured little.
HWND VisibleMenuOf(DWORD pid) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// From the menu key (posted, as the e2e tests press it) to the menu on screen: its window is
// shown, and its loop has drawn it and takes messages (a message sent to it is answered only
// then). Closes the menu again; -1 when it never showed.
double OpenMenuOnScreen(HWND target, DWORD pid) {
    const double t0 = Now();
    PostMessageW(target, WM_HOTKEY, 0, MAKELPARAM(0, VK_F2));
    HWND menu = nullptr;
    while (!(menu = VisibleMenuOf(pid))) {
        if (Now() - t0 > 60000) return -1;
        Sleep(1);
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(menu, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
    const double t = Now() - t0;
    WaitFor([&] {
        if (HWND open = VisibleMenuOf(pid)) PostMessageW(open, WM_KEYDOWN, VK_ESCAPE, 0);
        return VisibleMenuOf(pid) == nullptr;
    });
    // Both programs back in their own loops before the next opening.
    SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
    Sleep(50);
    return t;
}

struct FloorRatio {
    double oxmere = 0, floor = 0, ratio = 0, low = 0, high = 0;
};

// The tray menu over `count` windows of another program, half of them hidden by Oxmere, against
// the plain menu of every titled window that OxmFloorMenu.exe builds and shows: both on screen
// from a posted menu key, in alternating order, the ratio taken in each round.
std::optional<FloorRatio> MenuAgainstFloor(int count, int rounds) {
    Targets shown, hidden;
    if (!StartTargets(shown, count / 2, L"Shown target") ||
        !StartTargets(hidden, count - count / 2, L"Hidden target"))
        return std::nullopt;
    Oxmere app;
    if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return std::nullopt;
    Launched cmd = Launch(OxmerePath(), L"/hide /title:\"Hidden target\"");
    if (!cmd.process) return std::nullopt;
    WaitExit(cmd.process, 600000);
    CloseHandle(cmd.process);
    if (!WaitFor([&] { return CountVisible(hidden.windows) == 0; }, 60000)) return std::nullopt;
    Launched floorProc = Launch(ExeFolder() + L"OxmFloorMenu.exe", L"");
    HWND floor = nullptr;
    WaitFor([&] { return (floor = FirstTopWindow(floorProc.pid, L"OxmFloorWindow")) != nullptr; },
            30000);
    std::optional<FloorRatio> out;
    if (floor) {
        FloorRatio r;
        // Once each first: the first opening loads what later ones find loaded.
        OpenMenuOnScreen(app.Main(), app.Pid());
        OpenMenuOnScreen(floor, floorProc.pid);
        std::vector<double> ox, fl, ratios;
        for (int i = 0; i < rounds; ++i) {
            double o, f;
            if (i % 2) {
                f = OpenMenuOnScreen(floor, floorProc.pid);
                o = OpenMenuOnScreen(app.Main(), app.Pid());
            } else {
                o = OpenMenuOnScreen(app.Main(), app.Pid());
                f = OpenMenuOnScreen(floor, floorProc.pid);
            }
            if (o < 0 || f < 0) continue;
            ox.push_back(o);
            fl.push_back(f);
            ratios.push_back(o / f);
        }
        if (!ratios.empty()) {
            r.oxmere = Median(ox);
            r.floor = Median(fl);
            r.ratio = Median(ratios);
            r.low = *std::min_element(ratios.begin(), ratios.end());
            r.high = Max(ratios);
            out = r;
        }
        PostMessageW(floor, WM_CLOSE, 0, 0);
    }
    if (floorProc.process) {
        if (!WaitExit(floorProc.process, 10000)) TerminateProcess(floorProc.process, 1);
        CloseHandle(floorProc.process);
    }
    app.Kill();
    return out;
}

// Where the tray menu's time goes on its way to the screen, in this process with the program's
// own form and menu code, beside the same plain menu the floor program shows: the form's
// rebuild (OnPopup), the menu handle, and the menu's own work up to its first idle moment
// (measuring and drawing the items, with the owner's share of WM_MEASUREITEM / WM_DRAWITEM).
struct MenuSplitWatch {
    static inline double measureMs = 0, drawMs = 0;
    static inline int measures = 0, draws = 0;
    static void Reset() {
        measureMs = drawMs = 0;
        measures = draws = 0;
    }
};
LRESULT CALLBACK MenuSplitProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) {
        const double t0 = Now();
        const LRESULT r = CallWindowProcW(g_ownerProc, w, msg, wp, lp);
        (msg == WM_MEASUREITEM ? MenuSplitWatch::measureMs : MenuSplitWatch::drawMs) += Now() - t0;
        ++(msg == WM_MEASUREITEM ? MenuSplitWatch::measures : MenuSplitWatch::draws);
        return r;
    }
    return MenuIdleWatch(w, msg, wp, lp);
}

void MenuSplit(int count) {
    Targets shown, hidden;
    if (!StartTargets(shown, count / 2, L"Shown target") ||
        !StartTargets(hidden, count - count / 2, L"Hidden target"))
        return;
    Engine engine;
    oxm::win32::Win32Processes processes;
    oxm::Platform platform = engine.services.MakePlatform();
    platform.processes = &processes;
    oxm::SetPlatform(platform);
    for (HWND w : hidden.windows) oxm::HideWindow(H(w), true);
    WaitFor([&] { return CountVisible(hidden.windows) == 0; }, 60000);
    int unsteady = 0;
    for (HWND w : shown.windows)
        unsteady += oxm::QueryWindowIcon(H(w)) != oxm::QueryWindowIcon(H(w)) ? 1 : 0;
    Log("windows whose icon reads differently when asked again: %.0f", unsteady);
    // What one item's image costs: its look-up, and its drawing as the menu draws it.
    {
        oxm::ui::win32::Win32ImageList list(16);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 64, 64);
        HGDIOBJ old = SelectObject(dc, bmp);
        const int n = std::min<int>(36, static_cast<int>(shown.windows.size()));
        double lookUp = 0, add = 0, draw = 0;
        for (int i = 0; i < n; ++i) {
            double t0 = Now();
            const oxm::IconHandle icon =
                oxm::QueryWindowIcon(H(shown.windows[static_cast<size_t>(i)]));
            lookUp += Now() - t0;
            t0 = Now();
            const int index = list.AddIcon(icon);
            add += Now() - t0;
            t0 = Now();
            HICON drawn = oxm::ui::win32::ImageListGetIcon(list.Handle(), index, ILD_NORMAL);
            if (drawn) DrawIconEx(dc, 0, 0, drawn, 16, 16, 0, nullptr, DI_NORMAL);
            if (drawn) DestroyIcon(drawn);
            draw += Now() - t0;
        }
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        Log("%.0f items' images: look-ups %.1f ms, into the image list %.1f ms ...", n, lookUp,
            add);
        Log("  ... drawn (icon out of the list, DrawIconEx) %.1f ms", draw);
    }
    oxm::ui::win32::Win32Application app(GetModuleHandleW(nullptr));
    oxm::ui::Application().Peer = &app;
    MenuRebuild rebuild;
    oxm::TFrmOxmereMain& form = rebuild.form;
    form.pmnuTray.Peer = &app.Menus();
    g_ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(app.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuSplitProc)));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const auto onPopup = form.pmnuTray.OnPopup;
    double popupMs = 0;
    form.pmnuTray.OnPopup = [&] {
        const double t0 = Now();
        onPopup();
        popupMs = Now() - t0;
    };
    // The plain menu again with the tray menu's own items (toggles, section headers,
    // separators, commands) ahead of the titles: what those items cost on the way to the screen.
    std::vector<std::pair<std::wstring, UINT>> own;
    for (int i = 0; i < form.pmnuTray.Items.Count(); ++i) {
        const oxm::ui::TMenuItem& item = form.pmnuTray.Items.Items(i);
        if (item.IsSeparator())
            own.emplace_back(L"", MF_SEPARATOR);
        else
            own.emplace_back(std::wstring(item.Caption.begin(), item.Caption.end()),
                             MF_STRING | (item.Enabled ? 0 : MF_GRAYED));
    }
    // A plain menu of `first`'s items and every titled window, from building it to on screen;
    // `listMs` is the building.
    auto showPlain = [&](const std::vector<std::pair<std::wstring, UINT>>& first, double& listMs) {
        g_menuIdleAt = 0;
        const double t0 = Now();
        struct Fill {
            HMENU menu;
            UINT id;
        } fill{CreatePopupMenu(), 1};
        for (const auto& [text, flags] : first)
            AppendMenuW(fill.menu, flags, fill.id++, text.empty() ? nullptr : text.c_str());
        EnumWindows(
            [](HWND window, LPARAM p) -> BOOL {
                auto& f = *reinterpret_cast<Fill*>(p);
                wchar_t title[256];
                if (GetWindowTextW(window, title, 256) > 0)
                    AppendMenuW(f.menu, MF_STRING, f.id++, title);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&fill));
        listMs = Now() - t0;
        SetForegroundWindow(app.Hwnd());
        TrackPopupMenuEx(fill.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                         work.right - work.left, work.bottom - work.top, app.Hwnd(), nullptr);
        PostMessageW(app.Hwnd(), WM_NULL, 0, 0);
        DestroyMenu(fill.menu);
        Pump();
        return g_menuIdleAt - t0;
    };
    std::vector<double> total, popup, handle, measure, draw, floorTotal, floorList, ownTotal;
    int measures = 0, draws = 0;
    for (int r = 0; r < 8; ++r) {
        MenuSplitWatch::Reset();
        g_menuIdleAt = 0;
        double t0 = Now();
        form.pmnuTray.Popup(work.right - work.left, work.bottom - work.top);
        Pump();
        if (g_menuIdleAt == 0) return;
        total.push_back(g_menuIdleAt - t0);
        popup.push_back(popupMs);
        measure.push_back(MenuSplitWatch::measureMs);
        draw.push_back(MenuSplitWatch::drawMs);
        measures = MenuSplitWatch::measures;
        draws = MenuSplitWatch::draws;
        t0 = Now();
        oxm::ui::win32::BuildMenu(form.pmnuTray.Items, true, 1, true);
        handle.push_back(Now() - t0);
        // The floor's menu, shown by the same owner; then the same with the tray menu's own
        // items ahead of the titles.
        double listMs = 0;
        floorTotal.push_back(showPlain({}, listMs));
        floorList.push_back(listMs);
        ownTotal.push_back(showPlain(own, listMs));
    }
    Log("%.0f windows, in this process (medians of 8): tray menu to on screen %.1f ms, plain menu "
        "%.1f ms",
        count, Median(total), Median(floorTotal));
    Log("  tray menu: the form's rebuild %.1f ms, menu handle %.1f ms", Median(popup),
        Median(handle));
    Log("  tray menu: WM_MEASUREITEM x %.0f %.1f ms, WM_DRAWITEM x %.0f ...", measures,
        Median(measure), draws);
    Log("  ... %.1f ms; plain menu: listing and handle %.1f ms", Median(draw), Median(floorList));
    Log("  plain menu with the tray menu's own %.0f items ahead of the titles: %.1f ms",
        static_cast<double>(own.size()), Median(ownTotal));
    SetWindowLongPtrW(app.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ownerProc));
    form.pmnuTray.Peer = nullptr;
    oxm::ui::Application().Peer = nullptr;
}

int MenuFloor(int rounds, int only) {
    KillStrayOxmere();
    bool all = true;
    for (int count : {100, 1000}) {
        if (only != 0 && only != count) continue;
        const auto r = MenuAgainstFloor(count, rounds);
        if (!r) {
            Log("%.0f windows: the menus could not be measured", count);
            all = false;
            continue;
        }
        const std::string measure = "Tray menu, key to on screen, " +
                                    std::string(count == 100 ? "100" : "1,000") +
                                    " windows (half hidden): Oxmere / plain-menu floor (median " +
                                    "of " + std::to_string(rounds) + " rounds' ratios; range)";
        std::printf("menu_floor_%d=%.3f\n", count, r->ratio);
        Row(measure.c_str(),
            Fmt("%.1f / %.1f ms = %.2f x", r->oxmere, r->floor, r->ratio) +
                Fmt(" (%.2f to %.2f)", r->low, r->high),
            "<= 1.1 x", r->ratio <= 1.1 ? "met" : "missed");
    }
    return all ? 0 : 3;
}

// ---- hung programs ----------------------------------------------------------------------------

int Hung() {
    constexpr wchar_t kEvent[] = L"OxmBenchHang";
    HANDLE hang = CreateEventW(nullptr, TRUE, FALSE, kEvent);
    std::vector<Targets> progs(10);
    std::vector<HWND> ws;
    for (int i = 0; i < 10; ++i) {
        if (!StartTargets(progs[static_cast<size_t>(i)], 1,
                          L"Hung program " + std::to_wstring(i + 1), kEvent))
            return 2;
        ws.push_back(progs[static_cast<size_t>(i)].windows.front());
    }
    Engine engine;
    MenuRebuild rebuild;
    rebuild.Run();
    SetEvent(hang);
    const double hungAt = Now();

    // Just stopped answering: the system does not call them hung yet.
    std::vector<double> freshMenu, freshHide, freshShow;
    for (int i = 0; i < 2; ++i) freshMenu.push_back(rebuild.Run());
    for (int i = 0; i < 3; ++i) {
        double t0 = Now();
        oxm::HideWindow(H(ws[static_cast<size_t>(i)]), true);
        freshHide.push_back(Now() - t0);
        t0 = Now();
        oxm::ShowHiddenWindow(H(ws[static_cast<size_t>(i)]), true);
        freshShow.push_back(Now() - t0);
    }
    const double freshSpan = Now() - hungAt;
    bool anyMarked = false;
    for (HWND w : ws) anyMarked |= IsHungAppWindow(w) != FALSE;

    // Hung as the system sees it (no message taken for 5 s).
    const bool marked = WaitFor(
        [&] {
            for (HWND w : ws)
                if (!IsHungAppWindow(w)) return false;
            return true;
        },
        30000);
    std::vector<double> menu, hide, show;
    for (int i = 0; i < 5; ++i) menu.push_back(rebuild.Run());
    for (HWND w : ws) {
        double t0 = Now();
        oxm::HideWindow(H(w), true);
        hide.push_back(Now() - t0);
    }
    for (HWND w : ws) {
        double t0 = Now();
        oxm::ShowHiddenWindow(H(w), true);
        show.push_back(Now() - t0);
    }
    Log("fresh phase took %.0f ms after the hang; any marked hung during it: %.0f; all marked "
        "later: %.0f",
        freshSpan, anyMarked, marked);
    auto verdict = [](double v) { return v <= 250 ? "met" : "missed"; };
    Row("Hung (10 programs): menu rebuild (median / max)",
        Fmt("%.1f / %.1f ms", Median(menu), Max(menu)), "<= 250 ms", verdict(Max(menu)));
    Row("Hung: HideWindow on a hung window (median / max)",
        Fmt("%.1f / %.1f ms", Median(hide), Max(hide)), "<= 250 ms", verdict(Max(hide)));
    Row("Hung: ShowHiddenWindow on a hung window (median / max)",
        Fmt("%.1f / %.1f ms", Median(show), Max(show)), "<= 250 ms", verdict(Max(show)));
    Row("Just stopped answering (< 5 s): menu rebuild (max)", Fmt("%.1f ms", Max(freshMenu)),
        "<= 250 ms", verdict(Max(freshMenu)));
    Row("Just stopped answering: HideWindow / ShowHiddenWindow (max)",
        Fmt("%.1f / %.1f ms", Max(freshHide), Max(freshShow)), "<= 250 ms",
        verdict(std::max(Max(freshHide), Max(freshShow))));
    progs.clear();
    CloseHandle(hang);
    return 0;
}

// ---- hotkey to hidden -------------------------------------------------------------------------

void SendKey(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

int Hotkey(int presses) {
    KillStrayOxmere();
    Oxmere app;
    if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return 2;
    TestWindow target(L"Hotkey target");
    std::vector<double> lat;
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        if (!BringToForeground(target.Hwnd())) return 3;
        WaitFor([] { return false; }, 20);  // let activation settle
        const double t0 = Now();
        SendKey(VK_F4);
        bool hidden = false;
        while (Now() - t0 < 5000) {
            Pump();
            if (!IsWindowVisible(target.Hwnd())) {
                hidden = true;
                break;
            }
        }
        if (!hidden) {
            ++missed;
            continue;
        }
        lat.push_back(Now() - t0);
        ShowWindow(target.Hwnd(), SW_SHOW);
        WaitFor([&] { return target.Visible(); });
    }
    Log("hotkey presses %.0f, hidden %.0f, missed %.0f", presses, static_cast<double>(lat.size()),
        missed);
    Row("Hotkey press to window hidden (median / max of 100)",
        Fmt("%.1f / %.1f ms", Median(lat), Max(lat)), "", "");
    return 0;
}

// ---- the minimise-button hook ---------------------------------------------------------------

using oxm::test::MouseAt;

void ClickAt(POINT p, DWORD down, DWORD up) {
    INPUT in[3] = {MouseAt(p, 0), MouseAt(p, down), MouseAt(p, up)};
    SendInput(3, in, sizeof(INPUT));
}
void RightClickAt(POINT p) { ClickAt(p, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

// The middle of a window's minimise button and of its plain caption, from the window manager.
POINT CaptionButtonOf(HWND w, oxm::CaptionPart part) {
    auto c = oxm::win32::ReadCaption(w);
    auto r = c ? oxm::CaptionButtonRect(*c, part) : std::nullopt;
    if (!r) return {-1, -1};
    return {(r->left + r->right) / 2, (r->top + r->bottom) / 2};
}
POINT MinimizeButtonOf(HWND w) { return CaptionButtonOf(w, oxm::kMinimizeButton); }
POINT CaptionOf(HWND w) {
    TITLEBARINFO tbi{};
    tbi.cbSize = sizeof(tbi);
    GetTitleBarInfo(w, &tbi);
    return {tbi.rcTitleBar.left + 30, (tbi.rcTitleBar.top + tbi.rcTitleBar.bottom) / 2};
}

// A window of a thread of its own that notes when each mouse move reaches it: how long the
// system took to deliver what SendInput put in, hooks included.
class Probe {
  public:
    Probe() {
        got_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = oxm::test::TestThread([this] { Run(); });
        WaitForSingleObject(ready_, INFINITE);
    }
    ~Probe() {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        thread_.Join();
        CloseHandle(got_);
        CloseHandle(ready_);
    }
    int missed = 0;
    // Moves the pointer to a point of the probe; the delay until the probe saw it, in ms, or -1.
    double Move(int i) {
        RECT r;
        GetWindowRect(hwnd_, &r);
        const POINT p{r.left + 20 + (i % 2) * 40, r.top + 60 + (i % 3) * 10};
        ResetEvent(got_);
        expected_ = MAKELPARAM(p.x - clientOrigin_.x, p.y - clientOrigin_.y);
        const double t0 = Now();
        INPUT in = MouseAt(p, 0);
        SendInput(1, &in, sizeof(INPUT));
        if (WaitForSingleObject(got_, 2000) != WAIT_OBJECT_0) {
            ++missed;
            return -1;
        }
        return seenAt_ - t0;
    }

  private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<Probe*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        // Within a pixel or two: the absolute input coordinates are rounded on the way.
        if (m == WM_MOUSEMOVE && self &&
            std::abs(GET_X_LPARAM(lp) - GET_X_LPARAM(self->expected_.load())) <= 2 &&
            std::abs(GET_Y_LPARAM(lp) - GET_Y_LPARAM(self->expected_.load())) <= 2) {
            self->seenAt_ = Now();
            SetEvent(self->got_);
        }
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(w, m, wp, lp);
    }
    void Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OxmBenchProbe";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Probe", WS_POPUP | WS_VISIBLE,
                                700, 450, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        POINT origin{0, 0};
        ClientToScreen(hwnd_, &origin);
        clientOrigin_ = origin;
        SetEvent(ready_);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }
    oxm::test::TestThread thread_;
    HWND hwnd_ = nullptr;
    HANDLE got_ = nullptr, ready_ = nullptr;
    POINT clientOrigin_{};
    std::atomic<LPARAM> expected_{0};
    std::atomic<double> seenAt_{0};
};

int Hook(int moves) {
    KillStrayOxmere();
    constexpr wchar_t kEvent[] = L"OxmBenchHookHang";
    HANDLE hang = CreateEventW(nullptr, TRUE, FALSE, kEvent);
    auto hung = std::make_unique<Targets>();
    if (!StartTargets(*hung, 1, L"Hung under the pointer", kEvent)) return 2;
    HWND target = hung->windows.front();
    SetWindowPos(target, HWND_TOP, 100, 100, 360, 200, SWP_SHOWWINDOW);
    WaitFor([&] { return Responds(target, 1000); });
    Probe probe;
    auto latencies = [&](int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            if (double d = probe.Move(i); d >= 0) v.push_back(d);
        return v;
    };

    // 1. In this process, the hook Oxmere uses, with the window under the pointer hung: every
    //    press on its minimise button is taken and passed on as a posted request.
    SetEvent(hang);
    const POINT button = MinimizeButtonOf(target), caption = CaptionOf(target);
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr);
    double longest = 0, total = 0;
    unsigned seen = 0, swallowed = 0;
    {
        oxm::win32::Win32MouseHook hook;
        hook.Install(H(owner));
        for (int i = 0; i < moves / 10; ++i) {
            RightClickAt(button);
            RightClickAt(caption);
            latencies(8);
        }
        WaitFor([] { return false; }, 200);
        longest = hook.LongestMicroseconds();
        total = hook.TotalMicroseconds();
        seen = hook.Seen();
        swallowed = hook.Swallowed();
    }
    Log("in-process hook: %.0f events seen, %.0f swallowed", seen, swallowed);
    Row("Minimise-button hook procedure, hung window under the pointer: longest / mean call",
        Fmt("%.0f / %.0f us over %.0f events", longest, seen ? total / seen : 0, seen), "", "");

    // 1b. Left clicks on the same window's minimise button, close button and caption, with rules
    //     that act on a minimise and on a close stored (none naming it): a click on a caption
    //     button asks the rules, which read the window's title and program once, asking the
    //     hung window nothing.
    {
        Engine engine;
        oxm::HideRulesEngine rules;
        rules.SetRules({{u"notepad.exe", u"", oxm::kRuleHideToTray, oxm::kWhenMinimized},
                        {u"", u"No such title", oxm::kRuleHide, oxm::kWhenClosed}});
        const POINT close = CaptionButtonOf(target, oxm::kCloseButton);
        oxm::win32::Win32MouseHook hook;
        hook.Install(H(owner), false, rules.ClickRules());
        for (int i = 0; i < moves / 10; ++i) {
            for (POINT p : {button, close, caption})
                ClickAt(p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
            latencies(8);
        }
        WaitFor([] { return false; }, 200);
        const double ruleMean = hook.Seen() ? hook.TotalMicroseconds() / hook.Seen() : 0;
        Log("with click rules: %.0f events seen, %.0f swallowed", hook.Seen(), hook.Swallowed());
        Row("Same hook with minimise and close rules stored, left clicks on the hung window's "
            "buttons: longest / mean call",
            Fmt("%.0f / %.0f us over %.0f events", hook.LongestMicroseconds(), ruleMean,
                hook.Seen()) +
                Fmt(" (mean %.1f x the hook without rules)",
                    seen && total > 0 ? ruleMean / (total / seen) : 0.0, 0, 0),
            "no call that waits on another program",
            hook.LongestMicroseconds() < 50000 ? "met" : "missed");
    }
    DestroyWindow(owner);

    // 2. The real program: mouse input delay without the hook, with it, and with Oxmere's window
    //    thread busy hiding the hung window (bounded waits on it, as it has just stopped
    //    answering and the system does not call it hung yet).
    std::vector<double> off, on, busy, blocked;
    {
        Oxmere app;
        CleanRegistry();
        if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return 3;
        off = latencies(moves);
        app.Kill();
    }
    hung.reset();
    ResetEvent(hang);
    hung = std::make_unique<Targets>();
    if (!StartTargets(*hung, 1, L"Just hung under the pointer", kEvent)) return 2;
    target = hung->windows.front();
    SetWindowPos(target, HWND_TOP, 100, 100, 360, 200, SWP_SHOWWINDOW);
    {
        Oxmere app;
        CleanRegistry();
        WriteDword(L"MinimizeButtonToTray", 1);
        if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return 3;
        on = latencies(moves);
        SetEvent(hang);
        const POINT b = MinimizeButtonOf(target);
        for (int i = 0; i < 10; ++i) {
            RightClickAt(b);
            // How long Oxmere's window thread is held meanwhile, seen from another thread.
            oxm::test::TestThread probeOxmere([&] {
                const double t0 = Now();
                Responds(app.Main(), 5000);
                blocked.push_back(Now() - t0);
            });
            for (double d : latencies(moves / 10)) busy.push_back(d);
            probeOxmere.Join();
        }
        app.Kill();
    }
    CloseHandle(hang);
    auto p95 = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() * 95 / 100];
    };
    auto fig = [&](const std::vector<double>& v) {
        return Fmt("%.2f / %.2f / %.2f ms", Median(v), p95(v), Max(v));
    };
    Row("Mouse move delivered to another program (median / p95 / max): Oxmere without the hook",
        fig(off), "", "");
    Row("Same, Oxmere's hook on", fig(on), "", "");
    // Had the hook run on Oxmere's window thread, these moves would wait until that thread is
    // free again, about 100 ms after each right-click.
    Row("Same, in the 100 ms after right-clicking a just-hung window to the tray", fig(busy),
        "not held behind Oxmere's window thread",
        p95(busy) < Median(blocked) / 4 ? "met" : "missed");
    Log("moves without a WM_MOUSEMOVE within 2 s (left out above): %.0f of %.0f", probe.missed,
        static_cast<double>(off.size() + on.size() + busy.size() + probe.missed +
                            (moves / 10) * 8));
    Log("Oxmere's window thread answered within (median / max) %.0f / %.0f ms of each right-click "
        "meanwhile",
        Median(blocked), Max(blocked));
    return 0;
}

// ---- fault drills -----------------------------------------------------------------------------

int DrillHideAll() {
    Targets t;
    if (!StartTargets(t, 1000, L"Drill window")) return 2;
    Engine engine;
    double t0 = Now();
    oxm::HideAllVisibleWindows();
    const double hideCall = Now() - t0;
    WaitFor([&] { return CountVisible(t.windows) == 0; }, 60000);
    const double hideDone = Now() - t0;
    const int stillShown = CountVisible(t.windows);
    t0 = Now();
    oxm::RestoreAllHiddenWindows();
    const double restoreCall = Now() - t0;
    WaitFor([&] { return CountVisible(t.windows) == 1000; }, 60000);
    const double restoreDone = Now() - t0;
    const int leftHidden = 1000 - CountVisible(t.windows);
    Log("hide-all: call %.0f ms, all hidden after %.0f ms, not hidden %.0f", hideCall, hideDone,
        stillShown);
    Log("restore-all: call %.0f ms, all shown after %.0f ms; hidden list now %.0f", restoreCall,
        restoreDone, oxm::HiddenWindows.Count());
    Row("Drill: 1,000 windows hide-all then restore-all: windows left hidden",
        Fmt("%.0f (not hidden by hide-all: %.0f)", leftHidden, stillShown), "0",
        leftHidden == 0 && stillShown == 0 ? "met" : "missed");
    return 0;
}

// Picks the last item of the hidden list: from the bottom, over "Exit Program", "Show Main
// Window" and the separator.
bool ChooseLastHidden(const Oxmere& app) {
    if (!OpenMenuByPostedHotkey(app)) return false;
    for (WORD vk : {VK_UP, VK_UP, VK_UP, VK_RETURN}) {
        WaitFor([] { return false; }, 20);
        SendKey(vk);
    }
    return WaitFor([&] { return FindPopupMenu(app.Pid()) == nullptr; });
}

int DrillF4() {
    KillStrayOxmere();
    CleanRegistry();
    Oxmere app;
    if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return 2;
    std::vector<std::unique_ptr<TestWindow>> ws;
    std::set<std::wstring> titles;
    for (int i = 0; i < 100; ++i) {
        wchar_t title[32];
        std::swprintf(title, 32, L"F4 drill %03d", i + 1);
        titles.insert(title);
        ws.push_back(
            std::make_unique<TestWindow>(title, 40 + (i % 20) * 12, 40 + (i % 15) * 12, 300, 200));
    }
    std::vector<HWND> hwnds;
    for (auto& w : ws) hwnds.push_back(w->Hwnd());
    // Each press goes to the first window still shown, without waiting for the previous press
    // to take effect: a press that lands late finds its window already on its way out.
    const double t0 = Now();
    int presses = 0;
    for (; presses < 100; ++presses) {
        HWND next = nullptr;
        for (HWND w : hwnds)
            if (IsWindowVisible(w)) {
                next = w;
                break;
            }
        if (!next || !BringToForeground(next)) break;
        SendKey(VK_F4);
        // A breath between presses, as a hurried user leaves: most hides land before the next
        // press, the rest race it.
        WaitFor([] { return false; }, 20);
    }
    WaitFor([&] { return CountVisible(hwnds) == 0; }, 30000);
    const int hidden = 100 - CountVisible(hwnds);
    Log("%.0f F4 presses in %.0f ms; windows hidden %.0f", presses, Now() - t0, hidden);

    // Each hidden window must be listed and shown again by its menu item: choose the last item
    // of the hidden list until it is empty. A choice that shows nothing is a stale record.
    int listed = -1;
    if (HWND menu = OpenMenuByPostedHotkey(app)) {
        if (auto section = HiddenMenuSection(menu)) {
            listed = 0;
            for (const auto& s : *section) listed += titles.count(s) ? 1 : 0;
        }
        CloseMenu(app);
    }
    int restoredByMenu = 0, stale = 0;
    for (int i = 0; i < 110 && CountVisible(hwnds) < 100; ++i) {
        const int before = CountVisible(hwnds);
        if (!ChooseLastHidden(app)) break;
        if (WaitFor([&] { return CountVisible(hwnds) > before; }, 3000))
            restoredByMenu += CountVisible(hwnds) - before;
        else
            ++stale;
    }
    Log("F4 drill: menu choices that showed nothing (stale records): %.0f", stale);
    Row("Drill: 100 F4 presses over 100 windows: hidden / listed / shown again from the menu / "
        "stale",
        std::to_string(hidden) + " / " +
            (listed < 0 ? std::string("n/a") : std::to_string(listed)) + " / " +
            std::to_string(restoredByMenu) + " / " + std::to_string(stale),
        "every hidden one listed and shown again",
        restoredByMenu == hidden && stale == 0 && (listed < 0 || listed == hidden) ? "met"
                                                                                   : "missed");
    return app.Running() ? 0 : 4;
}

struct PlantedType {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<BYTE> Bytes(const std::wstring& s, bool terminator = true, size_t trim = 0) {
    std::vector<BYTE> b(reinterpret_cast<const BYTE*>(s.c_str()),
                        reinterpret_cast<const BYTE*>(s.c_str() + s.size() + (terminator ? 1 : 0)));
    b.resize(b.size() - trim);
    return b;
}

int DrillRegistry() {
    const wchar_t* names[] = {L"SystemTray",    L"AutoStart",    L"ExitRestoreWindow",
                              L"keyHideWindow", L"keyPutToTray", L"keyAppMenu"};
    const std::vector<PlantedType> types = {
        {"REG_NONE", REG_NONE, {}},
        {"REG_SZ", REG_SZ, Bytes(L"F9")},
        {"REG_SZ (odd length, unterminated)", REG_SZ, Bytes(L"F9", false, 1)},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, Bytes(L"F9")},
        {"REG_BINARY", REG_BINARY, {1, 0, 0, 0}},
        {"REG_DWORD", REG_DWORD, {1, 0, 0, 0}},
        {"REG_DWORD (2 bytes)", REG_DWORD, {1, 0}},
        {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}},
        {"REG_LINK", REG_LINK, Bytes(L"\\Registry\\Machine", false)},
        {"REG_MULTI_SZ", REG_MULTI_SZ, Bytes(std::wstring(L"F9\0", 3))},
        {"REG_RESOURCE_LIST", REG_RESOURCE_LIST, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"REG_QWORD", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    int cases = 0, ready = 0, defined = 0, crashes = 0, undefined = 0;
    for (const wchar_t* name : names) {
        const std::wstring n(name);
        const std::wstring defTexts[] = {
            L"Invalid data type for '" + n + L"'", L"Failed to get data for '" + n + L"'",
            L"Hotkey setting failured, maybe it has been used by another program."};
        for (const PlantedType& t : types) {
            ++cases;
            KillStrayOxmere();
            CleanRegistry();
            WriteValue(kSettingsKey, name, t.type, t.data.empty() ? nullptr : t.data.data(),
                       static_cast<DWORD>(t.data.size()));
            Oxmere app;
            std::string outcome;
            if (!app.Start(L"/startMin", Oxmere::Until::MainWindow)) {
                outcome = "did not start";
                ++crashes;
            } else {
                std::vector<std::wstring> boxes;
                bool iconUp = false;
                // Error boxes stop the start where they occur; take each, until the start is done.
                for (int round = 0; round < 4; ++round) {
                    HWND box = nullptr;
                    WaitFor(
                        [&] {
                            for (HWND w : TopWindows(app.Pid(), L"#32770"))
                                if (IsWindowVisible(w)) box = w;
                            iconUp = NotifyIconExists(app.AppWindow(), kTrayIconId);
                            return box || iconUp || !app.Running();
                        },
                        round == 0 ? kStartWaitMs : 2000);
                    if (!box) break;
                    wchar_t text[512] = {};
                    GetDlgItemTextW(box, 0xFFFF, text, 511);
                    std::wstring s = text;
                    if (s.empty())
                        for (HWND st : Descendants(box, L"Static"))
                            if (!WindowText(st).empty()) s = WindowText(st);
                    boxes.push_back(s);
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    WaitFor([&] { return !IsWindow(box); });
                }
                const bool alive = app.Running() && Responds(app.Main(), 5000);
                bool allDefined = true;
                for (const auto& b : boxes)
                    allDefined &= std::find(std::begin(defTexts), std::end(defTexts), b) !=
                                  std::end(defTexts);
                if (!alive) {
                    outcome = "CRASH or hang";
                    ++crashes;
                } else if (!boxes.empty() && allDefined) {
                    outcome = "error box: " + std::string(boxes[0].begin(), boxes[0].end());
                    ++defined;
                } else if (boxes.empty() && iconUp) {
                    outcome = "started, value read";
                    ++ready;
                } else {
                    outcome = boxes.empty() ? "no box, no tray icon"
                                            : "undefined box: " +
                                                  std::string(boxes[0].begin(), boxes[0].end());
                    ++undefined;
                }
            }
            std::printf("# %ls = %s: %s\n", name, t.name, outcome.c_str());
            std::fflush(stdout);
            app.Kill();
        }
    }
    CleanRegistry();
    Row("Drill: every value type under every setting name: started and read / defined error box / "
        "other / crashes",
        Fmt("%.0f / %.0f / ", ready, defined) + Fmt("%.0f / %.0f (of ", undefined, crashes) +
            Fmt("%.0f)", cases),
        "crashes 0", crashes == 0 && undefined == 0 ? "met" : "missed");
    return 0;
}

int DrillTaskbar() {
    KillStrayOxmere();
    CleanRegistry();
    Oxmere app;
    if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return 2;
    const HWND owner = app.AppWindow();
    // A new taskbar starts with an empty notification area.
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = owner;
    nid.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &nid);
    const bool gone = !NotifyIconExists(owner, kTrayIconId);
    const double t0 = Now();
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    const bool back = WaitFor([&] { return NotifyIconExists(owner, kTrayIconId); });
    const double ms = Now() - t0;
    // And the menu still opens from its hotkey.
    HWND menu = OpenMenuByPostedHotkey(app);
    if (menu) CloseMenu(app);
    Row("Drill: \"TaskbarCreated\" broadcast after the icon was removed: icon back",
        back ? Fmt("yes, after %.0f ms", ms)
             : std::string(gone ? "no" : "no (icon could not be removed)"),
        "yes", back && gone && menu ? "met" : "missed");
    return 0;
}

int DrillHungKill() {
    KillStrayOxmere();
    CleanRegistry();
    Oxmere app;
    if (!app.Start(L"/startMin", Oxmere::Until::TrayIcon)) return 2;
    constexpr wchar_t kEvent[] = L"OxmBenchHangKill";
    HANDLE hang = CreateEventW(nullptr, TRUE, FALSE, kEvent);
    auto target = std::make_unique<Targets>();
    if (!StartTargets(*target, 1, L"Doomed program", kEvent)) return 3;
    HWND w = target->windows.front();
    bool hidden = BringToForeground(w);
    if (hidden) {
        SendKey(VK_F4);
        hidden = WaitFor([&] { return !IsWindowVisible(w); });
    }
    SetEvent(hang);
    const bool markedHung = WaitFor([&] { return IsHungAppWindow(w) != FALSE; }, 15000);
    target.reset();  // killed while hidden
    CloseHandle(hang);

    double t0 = Now();
    const bool responds = Responds(app.Main(), 5000);
    const double respondMs = Now() - t0;
    int listedBefore = -1, listedAfter = -1;
    t0 = Now();
    HWND menu = OpenMenuByPostedHotkey(app);
    const double menuMs = Now() - t0;
    if (menu) {
        if (auto s = HiddenMenuSection(menu)) listedBefore = static_cast<int>(s->size());
        CloseMenu(app);
    }
    const bool chosen = ChooseLastHidden(app);
    if ((menu = OpenMenuByPostedHotkey(app))) {
        if (auto s = HiddenMenuSection(menu)) listedAfter = static_cast<int>(s->size());
        CloseMenu(app);
    }
    // Still hides windows.
    TestWindow other(L"After the kill");
    bool hidesAgain = BringToForeground(other.Hwnd());
    if (hidesAgain) {
        SendKey(VK_F4);
        hidesAgain = WaitFor([&] { return !other.Visible(); });
    }
    // The hidden list shows its records newest first: with the dead window's record still there,
    // the last item would be that record, and choosing it would show nothing.
    const bool recordDropped =
        hidesAgain && ChooseLastHidden(app) && WaitFor([&] { return other.Visible(); }, 3000);
    Log("target hidden %.0f, marked hung %.0f, Oxmere answered in %.1f ms", hidden, markedHung,
        respondMs);
    std::string fig = "answers in " + Fmt("%.0f ms", respondMs) + ", menu opens in " +
                      Fmt("%.0f ms", menuMs) +
                      (listedBefore < 0 ? std::string()
                                        : ", hidden list " + std::to_string(listedBefore) + " -> " +
                                              std::to_string(listedAfter)) +
                      ", F4 " + (hidesAgain ? "still hides" : "FAILED") +
                      ", dead window's record " + (recordDropped ? "dropped" : "NOT dropped");
    const bool ok = hidden && responds && menu && chosen && hidesAgain && recordDropped &&
                    app.Running() && (listedBefore < 0 || (listedBefore == 1 && listedAfter == 0));
    Row("Drill: target hung, then killed while hidden", fig, "keeps working; record dropped",
        ok ? "met" : "missed");
    return 0;
}

}  // namespace

int CommandRoundTrip(int rounds);  // bench/CommandBench.cpp

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const std::wstring arg = argc > 2 ? argv[2] : L"";
    const int n = arg.empty() ? 0 : _wtoi(arg.c_str());
    if (mode == L"ready") return Ready(arg, argc > 3 && std::wstring(argv[3]) == L"shown");
    if (mode == L"stop") return Stop(arg);
    if (mode == L"menu") return Menu(n ? n : 15);
    if (mode == L"menu-floor") return MenuFloor(n ? n : 9, argc > 3 ? _wtoi(argv[3]) : 0);
    if (mode == L"menu-split") {
        for (int count : {100, 1000})
            if (n == 0 || n == count) MenuSplit(count);
        return 0;
    }
    if (mode == L"finder") return Finder(n ? n : 15);
    if (mode == L"hung") return Hung();
    if (mode == L"hotkey") return Hotkey(n ? n : 100);
    if (mode == L"hook") return Hook(n ? n : 200);
    if (mode == L"command") return CommandRoundTrip(n ? n : 15);
    if (mode == L"drill-hideall") return DrillHideAll();
    if (mode == L"drill-f4") return DrillF4();
    if (mode == L"drill-registry") return DrillRegistry();
    if (mode == L"drill-taskbar") return DrillTaskbar();
    if (mode == L"drill-hungkill") return DrillHungKill();
    std::fprintf(stderr, "usage: oxm_bench <mode> [arg]; see bench/BenchMain.cpp\n");
    return 1;
}
