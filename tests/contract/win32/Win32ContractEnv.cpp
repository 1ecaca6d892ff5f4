// Real windows of the test process, under Wine. Window classes and icons are this file's
// own, so icon queries and class lookups are answered by the system, not by other programs.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "contract/ContractEnv.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32MouseHook.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32WinEvents.h"
#include "platform/win32/Win32WindowSystem.h"
#include "platform/win32/Win32WindowTags.h"
#include "support/TestThread.h"
#include "support/Win32TestSupport.h"

namespace oxm::contract {
namespace {

using win32::FromHicon;
using win32::FromHwnd;
using win32::ToHicon;
using win32::ToHwnd;
using win32::W;

// The class used for every window whose spec names no class and sets no class icons.
constexpr wchar_t kPlainClass[] = L"OxmContractWindow";

// What this program does when a case starts it as another process, instead of running tests.
constexpr wchar_t kLaunchArg[] = L"--oxm-launch";    // starts another, exits with its id
constexpr wchar_t kHoldArg[] = L"--oxm-hold-mutex";  // holds the named mutex
constexpr wchar_t kSignalArg[] = L"--oxm-signal";    // sets the named event
constexpr DWORD kChildLifeMs = 120000;               // a child left behind ends by itself

// If the module name cannot be read, the zeroed buffer yields an empty string.
std::wstring SelfPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Starts this program with the arguments; the process handle is the caller's.
win32::UniqueHandleK StartSelf(const std::wstring& args, DWORD flags, DWORD* pid) {
    // The path is quoted so that spaces in it stay part of the program name; the arguments follow
    // after a space.
    std::wstring cmd = L"\"" + SelfPath() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // cmd.data() is passed because CreateProcessW may write into the command line. On failure an
    // empty handle is returned and *pid is left as it was.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si,
                        &pi))
        return {};
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(pi.hThread);
    *pid = pi.dwProcessId;
    return win32::UniqueHandleK(pi.hProcess);
}

// The child's side of StartSelf; nullopt when the arguments ask for no child's work.
std::optional<int> RunAsChild(int argc, wchar_t** argv) {
    // With no arguments, this is an ordinary test run.
    if (argc < 2) return std::nullopt;
    const std::wstring what = argv[1];
    // The launcher's exit code carries the pid of the suspended copy it started, or 0 if starting
    // failed; StartThroughLauncher reads it back.
    if (what == kLaunchArg) {
        DWORD pid = 0;
        // Suspended: it runs no code, and stays until the case ends it.
        win32::UniqueHandleK started = StartSelf(L"", CREATE_SUSPENDED, &pid);
        return started ? static_cast<int>(pid) : 0;
    }
    // The remaining child modes need a name in the third argument.
    if (argc < 3) return std::nullopt;
    if (what == kHoldArg) {
        // The mutex is held for kChildLifeMs, then released as the child exits, unless the test
        // ends the child first.
        HANDLE held = CreateMutexW(nullptr, FALSE, argv[2]);
        Sleep(kChildLifeMs);
        if (held) CloseHandle(held);
        return 0;
    }
    if (what == kSignalArg) {
        // The event is the one SignalParameters created in the parent. Exit code 1 reports that it
        // could not be opened or set.
        win32::UniqueHandleK event(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]));
        return event && SetEvent(event.get()) ? 0 : 1;
    }
    return std::nullopt;
}

// Normal and minimised states map to show commands that do not activate; maximised is shown with
// SW_SHOWMAXIMIZED as it stands.
int NoActivate(std::uint32_t show) {
    switch (show) {
        case SW_SHOWMINIMIZED_:
            return SW_SHOWMINNOACTIVE;
        case SW_SHOWMAXIMIZED_:
            return SW_SHOWMAXIMIZED;
        default:
            return SW_SHOWNOACTIVATE;
    }
}

// The window as asked for, on the calling thread.
HWND MakeWindow(const std::wstring& cls, const WindowSpec& s) {
    const Rect& r = s.normal;
    // The normal rectangle becomes a position and a size, e.g. {70, 80, 470, 380} gives 400 by 300
    // at (70, 80). The spec's owner is passed as the parent handle, which makes it the top-level
    // window's owner.
    HWND h = CreateWindowExW(0, cls.c_str(), W(s.title), WS_OVERLAPPEDWINDOW, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, win32::ToHwnd(s.owner), nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!h) throw std::runtime_error("CreateWindowExW failed");
    // The icons are set with WM_SETICON so the default window procedure answers the icon queries
    // later.
    if (s.smallIcon)
        SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ToHicon(s.smallIcon)));
    if (s.bigIcon)
        SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ToHicon(s.bigIcon)));
    // The window is first shown in its state and only then hidden. Its placement therefore keeps
    // the state, which the placement cases expect from hidden windows.
    ShowWindow(h, NoActivate(s.show));
    if (!s.visible) ShowWindow(h, SW_HIDE);
    return h;
}

// State shared between the test thread and the thread that owns a stuck window. Both events are
// manual-reset: ready is set once hwnd is known or creation failed, and release lets the thread
// start reading messages.
struct BlockedThread {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    win32::UniqueHandleK ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win32::UniqueHandleK release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    test::TestThread thread;
};

class Win32ContractEnv : public ContractEnv {
  public:
    Win32ContractEnv() {
        platform_.inspector = &windows_;
        platform_.placer = &windows_;
        platform_.enumerator = &windows_;
        platform_.foreground = &windows_;
        platform_.workArea = &windows_;
        platform_.fileIcons = &windows_;
        platform_.registry = &registry_;
        platform_.notifyIcons = &notifyIcons_;
        platform_.hotkeys = &hotkeys_;
        platform_.windowTags = &tags_;
        platform_.winEvents = &events_;
        platform_.keyboard = &keyboard_;
        platform_.processes = &processTree_;
        platform_.shell = &shell_;
        platform_.singleInstance = &mutexes_;
        platform_.mouseHook = &mouseHook_;
        // The plain class is registered up front, so ClassNameOf on an ordinary window reports it.
        EnsureClass(kPlainClass, 0, 0);
    }

    // The order matters: the hook comes out first, child processes are ended (waiting up to 10 s
    // each), stuck threads are released and joined so they destroy their own windows, and then the
    // remaining windows are destroyed and the queue drained. Classes are unregistered only after
    // their windows are gone, and the icons and the scratch registry key are removed last.
    ~Win32ContractEnv() override {
        mouseHook_.Uninstall();
        for (auto& [pid, process] : processes_) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 10000);
        }
        for (auto& [h, b] : blocked_) {
            SetEvent(b->release.get());
            PostThreadMessageW(b->threadId, WM_QUIT, 0, 0);
            b->thread.Join();
        }
        for (HWND h : own_)
            if (IsWindow(h)) DestroyWindow(h);
        Pump();
        for (auto& c : classes_) UnregisterClassW(c.c_str(), GetModuleHandleW(nullptr));
        for (HICON i : icons_) DestroyIcon(i);
        RegDeleteTreeW(HKEY_CURRENT_USER, W(ScratchRegistryKey()));
    }

    Side side() const override { return Side::Wine; }
    Platform& platform() override { return platform_; }
    // The key carries this process's id, so two test runs at once do not share it.
    Text ScratchRegistryKey() override {
        return u"Software\\OxmereContract" + win32::FromW(std::to_wstring(GetCurrentProcessId()));
    }
    bool NotificationAreaReady() override {
        // The notification area counts as ready once the taskbar window exists.
        return WaitFor(*this, [] { return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; });
    }

    WinHandle CreateTopLevel(const WindowSpec& s) override {
        HWND h = MakeWindow(ClassFor(s), s);
        own_.push_back(h);
        // Pumping lets the messages from creation and showing be handled before the case reads the
        // window.
        Pump();
        return FromHwnd(h);
    }

    void Destroy(WinHandle w) override {
        HWND h = ToHwnd(w);
        auto it = blocked_.find(h);
        if (it != blocked_.end()) {
            // Its own thread has to destroy it.
            SetEvent(it->second->release.get());
            PostThreadMessageW(it->second->threadId, WM_QUIT, 0, 0);
            it->second->thread.Join();
            blocked_.erase(it);
        } else {
            DestroyWindow(h);
        }
        Pump();
    }

    WinHandle CreateChild(WinHandle parent, const Text& className) override {
        std::wstring cls(W(className));
        EnsureClass(cls, 0, 0);
        // A visible 10 by 10 child at the parent's origin, carrying only the asked class.
        HWND h = CreateWindowExW(0, cls.c_str(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                 ToHwnd(parent), nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!h) throw std::runtime_error("CreateWindowExW of a child failed");
        Pump();
        return FromHwnd(h);
    }

    WinHandle CreateBlockedWindow(const WindowSpec& s) override {
        auto b = std::make_unique<BlockedThread>();
        std::wstring cls = ClassFor(s);
        BlockedThread* bp = b.get();
        // The lambda keeps a raw pointer. It stays valid after b moves into blocked_, because
        // moving the unique_ptr does not move the object. A creation failure is swallowed and
        // shows as a null hwnd.
        b->thread = test::TestThread([bp, cls, s] {
            bp->threadId = GetCurrentThreadId();
            try {
                bp->hwnd = MakeWindow(cls, s);
            } catch (...) {
            }
            // ready is set on failure too, so the wait below always returns.
            SetEvent(bp->ready.get());
            if (!bp->hwnd) return;
            // Stuck: reads none of its messages until released.
            WaitForSingleObject(bp->release.get(), INFINITE);
            MSG m;
            while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
            if (IsWindow(bp->hwnd)) DestroyWindow(bp->hwnd);
        });
        WaitForSingleObject(b->ready.get(), INFINITE);
        HWND h = b->hwnd;
        // On failure the thread has already returned, so Join is immediate.
        if (!h) {
            b->thread.Join();
            throw std::runtime_error("the blocked thread could not create its window");
        }
        blocked_[h] = std::move(b);
        return FromHwnd(h);
    }

    void Unblock(WinHandle w) override {
        auto it = blocked_.find(ToHwnd(w));
        // Only release is set; the thread keeps dispatching until Destroy or the destructor posts
        // WM_QUIT. An unknown handle is ignored.
        if (it != blocked_.end()) SetEvent(it->second->release.get());
    }

    IconHandle MakeIcon() override {
        // A copy of the stock icon, so each call yields a distinct handle the destructor can
        // destroy.
        HICON i = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
        if (!i) throw std::runtime_error("CopyIcon failed");
        icons_.push_back(i);
        return FromHicon(i);
    }

    void MakeForeground(WinHandle w) override {
        SetForegroundWindow(ToHwnd(w));
        Pump();
    }
    void Minimize(WinHandle w) override { ShowWindow(ToHwnd(w), SW_MINIMIZE); }
    Text ProgramFileName() override {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        const wchar_t* name = wcsrchr(path, L'\\');
        return oxm::win32::FromW(name ? name + 1 : path);
    }

    void Pump() override {
        MSG m;
        // Drains every message queued for this thread, without waiting for more.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // These are kept for RightClickMinimizeButton to inspect.
            if (m.message == WM_MINIMIZEBUTTONTOTRAY || m.message == WM_NCRBUTTONUP)
                seen_.push_back(m);
            // A right-click on a caption would open the window menu, a modal loop of its own.
            if (m.message == WM_NCRBUTTONDOWN || m.message == WM_NCRBUTTONUP) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    std::uint32_t ProcessId() override { return GetCurrentProcessId(); }

    std::uint32_t StartProcess(const Text& mutexName) override {
        DWORD pid = 0;
        // Without a mutex name, the child is a suspended copy that runs nothing. With one, it is a
        // copy that holds the mutex, and this call waits up to 30 s until the mutex can be opened.
        const std::wstring name(W(mutexName));
        auto process = name.empty() ? StartSelf(L"", CREATE_SUSPENDED, &pid)
                                    : StartSelf(std::wstring(kHoldArg) + L" " + name, 0, &pid);
        if (!process) throw std::runtime_error("CreateProcessW failed");
        processes_[pid] = std::move(process);
        if (!name.empty() &&
            !WaitFor(
                *this,
                [&] {
                    win32::UniqueHandleK m(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
                    return static_cast<bool>(m);
                },
                std::chrono::seconds(30)))
            throw std::runtime_error("the started process made no mutex");
        return pid;
    }

    std::pair<std::uint32_t, std::uint32_t> StartThroughLauncher() override {
        DWORD launcher = 0;
        win32::UniqueHandleK process = StartSelf(kLaunchArg, 0, &launcher);
        DWORD program = 0;
        // Fails when the launcher cannot be started, does not exit within 30 s, its exit code
        // cannot be read, or the code is 0, which it uses for having started nothing.
        if (!process || WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process.get(), &program) || program == 0)
            throw std::runtime_error("the launcher started nothing");
        // Closed, so nothing keeps the ended launcher.
        process.reset();
        // The launched program is opened with just the rights EndProcess and the destructor use:
        // ending it and waiting on it.
        win32::UniqueHandleK started(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, program));
        if (!started) throw std::runtime_error("OpenProcess of the launched program failed");
        processes_[program] = std::move(started);
        return {launcher, program};
    }

    void EndProcess(std::uint32_t pid) override {
        const auto it = processes_.find(pid);
        // A pid this environment did not start is ignored.
        if (it == processes_.end()) return;
        TerminateProcess(it->second.get(), 1);
        WaitForSingleObject(it->second.get(), 10000);
        processes_.erase(it);
    }

    Text SignalProgram() override { return win32::FromW(SelfPath()); }
    Text SignalParameters() override {
        // The event is created on the first call, named after this process, and manual-reset, so
        // Signalled stays true once a child has set it.
        if (!signal_) signal_.reset(CreateEventW(nullptr, TRUE, FALSE, SignalName().c_str()));
        return win32::FromW(std::wstring(kSignalArg) + L" " + SignalName());
    }
    bool Signalled() override {
        // Timeout 0 only polls the event's state.
        return signal_ && WaitForSingleObject(signal_.get(), 0) == WAIT_OBJECT_0;
    }
    Text MissingProgram() override {
        std::wstring path = SelfPath();
        // A file name in the test program's own folder; the path keeps the trailing backslash.
        path.resize(path.rfind(L'\\') + 1);
        return win32::FromW(path + L"no such program.exe");
    }

    std::vector<std::pair<WinHandle, WinHandle>> RightClickMinimizeButton(WinHandle w) override {
        HWND h = ToHwnd(w);
        // The window is brought to the front, and the button is clicked only once the point really
        // hits this window.
        SetForegroundWindow(h);
        const auto button = MinimizeButtonPoint(h);
        if (!button || !WaitFor(*this, [&] { return WindowFromPoint(*button) == h; }))
            throw std::runtime_error("the minimise button is not on screen");
        // seen_ is cleared first, so only messages that follow this click are looked at.
        seen_.clear();
        INPUT in[3] = {test::MouseAt(*button, 0), test::MouseAt(*button, MOUSEEVENTF_RIGHTDOWN),
                       test::MouseAt(*button, MOUSEEVENTF_RIGHTUP)};
        SendInput(3, in, sizeof(INPUT));
        // Either the window saw the release, or a request came instead.
        std::vector<std::pair<WinHandle, WinHandle>> requests;
        // The wait ends on the first request to hide or on a right-button release at this window.
        // Its result is not checked: an empty list stands for no request.
        WaitFor(*this, [&] {
            for (const MSG& m : seen_)
                if (m.message == WM_MINIMIZEBUTTONTOTRAY ||
                    (m.message == WM_NCRBUTTONUP && m.hwnd == h))
                    return true;
            return false;
        });
        for (const MSG& m : seen_)
            if (m.message == WM_MINIMIZEBUTTONTOTRAY)
                requests.emplace_back(FromHwnd(m.hwnd), FromHwnd(reinterpret_cast<HWND>(m.wParam)));
        return requests;
    }

  private:
    std::wstring SignalName() const {
        return L"OxmContractSignal" + std::to_wstring(GetCurrentProcessId());
    }

    // The middle of the run of the caption row that the window's own hit test calls its
    // minimise button.
    static std::optional<POINT> MinimizeButtonPoint(HWND w) {
        // Scans the middle row of the title bar pixel by pixel, up to 4 past its right edge,
        // asking the window's own hit test. With the first hit at x = 400 and the last at 420, for
        // example, the point is (410, y).
        TITLEBARINFO tbi{};
        tbi.cbSize = sizeof(tbi);
        if (!GetTitleBarInfo(w, &tbi)) return std::nullopt;
        const int y = (tbi.rcTitleBar.top + tbi.rcTitleBar.bottom) / 2;
        int first = -1, last = -1;
        for (int x = tbi.rcTitleBar.left; x < tbi.rcTitleBar.right + 4; ++x) {
            if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTMINBUTTON) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) return std::nullopt;
        return POINT{(first + last) / 2, y};
    }

    // Windows with class icons get a class of their own; a named class is registered once.
    std::wstring ClassFor(const WindowSpec& s) {
        std::wstring name =
            s.className.empty() ? std::wstring(kPlainClass) : std::wstring(W(s.className));
        if (s.className.empty() && (s.classIcon || s.classSmallIcon))
            name = L"OxmContractIcons" + std::to_wstring(++iconClasses_);
        EnsureClass(name, s.classIcon, s.classSmallIcon);
        return name;
    }

    void EnsureClass(const std::wstring& name, IconHandle icon, IconHandle small) {
        if (classes_.count(name)) return;
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        // DefWindowProcW handles every message, so the system's defaults answer the icon and
        // hit-test queries.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = name.c_str();
        wc.hIcon = ToHicon(icon);
        wc.hIconSm = ToHicon(small);
        if (!RegisterClassExW(&wc)) throw std::runtime_error("RegisterClassExW failed");
        classes_.insert(name);
    }

    win32::Win32WindowSystem windows_;
    win32::Win32Registry registry_;
    win32::Win32NotifyIcons notifyIcons_;
    win32::Win32Hotkeys hotkeys_;
    win32::Win32WindowTags tags_;
    win32::Win32WinEvents events_;
    win32::Win32Keyboard keyboard_;
    win32::Win32Processes processTree_;
    win32::Win32Shell shell_;
    win32::Win32SingleInstance mutexes_;
    win32::Win32MouseHook mouseHook_;
    Platform platform_;
    // Child processes this environment started, by pid; each is ended in EndProcess or at
    // destruction.
    std::map<DWORD, win32::UniqueHandleK> processes_;
    win32::UniqueHandleK signal_;
    std::vector<MSG> seen_;  // requests to hide, and right-button releases on windows
    // Windows made on this thread, destroyed at the end if they still exist.
    std::vector<HWND> own_;
    // Stuck windows by handle, each with the thread that owns it.
    std::map<HWND, std::unique_ptr<BlockedThread>> blocked_;
    std::set<std::wstring> classes_;
    std::vector<HICON> icons_;
    int iconClasses_ = 0;
};

}  // namespace

std::unique_ptr<ContractEnv> MakeContractEnv() { return std::make_unique<Win32ContractEnv>(); }

}  // namespace oxm::contract

// The build's -municode entry is wmain; GoogleTest's own main would never be called.
int wmain(int argc, wchar_t** argv) {
    // A process started as a child does its child's work and exits with that code before any test
    // runs.
    if (const auto code = oxm::contract::RunAsChild(argc, argv)) return *code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
