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
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32WinEvents.h"
#include "support/TestThread.h"
#include "platform/win32/Win32WindowSystem.h"
#include "platform/win32/Win32WindowTags.h"

namespace oxm::contract {
namespace {

using win32::FromHicon;
using win32::FromHwnd;
using win32::ToHicon;
using win32::ToHwnd;
using win32::W;

constexpr wchar_t kPlainClass[] = L"OxmContractWindow";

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
    HWND h = CreateWindowExW(0, cls.c_str(), W(s.title), WS_OVERLAPPEDWINDOW, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, win32::ToHwnd(s.owner), nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!h) throw std::runtime_error("CreateWindowExW failed");
    if (s.smallIcon)
        SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ToHicon(s.smallIcon)));
    if (s.bigIcon)
        SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ToHicon(s.bigIcon)));
    ShowWindow(h, NoActivate(s.show));
    if (!s.visible) ShowWindow(h, SW_HIDE);
    return h;
}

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
        EnsureClass(kPlainClass, 0, 0);
    }

    ~Win32ContractEnv() override {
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
    Text ScratchRegistryKey() override {
        return u"Software\\OxmereContract" + win32::FromW(std::to_wstring(GetCurrentProcessId()));
    }
    bool NotificationAreaReady() override {
        return WaitFor(*this, [] { return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; });
    }

    WinHandle CreateTopLevel(const WindowSpec& s) override {
        HWND h = MakeWindow(ClassFor(s), s);
        own_.push_back(h);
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
        b->thread = test::TestThread([bp, cls, s] {
            bp->threadId = GetCurrentThreadId();
            try {
                bp->hwnd = MakeWindow(cls, s);
            } catch (...) {
            }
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
        if (!h) {
            b->thread.Join();
            throw std::runtime_error("the blocked thread could not create its window");
        }
        blocked_[h] = std::move(b);
        return FromHwnd(h);
    }

    void Unblock(WinHandle w) override {
        auto it = blocked_.find(ToHwnd(w));
        if (it != blocked_.end()) SetEvent(it->second->release.get());
    }

    IconHandle MakeIcon() override {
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
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

  private:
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
    Platform platform_;
    std::vector<HWND> own_;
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
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
