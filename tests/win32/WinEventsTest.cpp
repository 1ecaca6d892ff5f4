// The window-event watcher and the registry's subkeys against the real system, and the hide
// rules store on top of the real registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Convert.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32WinEvents.h"

namespace oxm::win32 {
namespace {

// Pumps this thread's messages (the events and the timer come through them) until cond holds.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs = 5000) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (cond()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

struct RecordingSink : IWinEventSink {
    std::vector<WinHandle> created, shown, destroyed;
    int ticks = 0;
    void WindowCreated(WinHandle w) noexcept override { created.push_back(w); }
    void WindowShown(WinHandle w) noexcept override { shown.push_back(w); }
    void WindowDestroyed(WinHandle w) noexcept override { destroyed.push_back(w); }
    void Tick() noexcept override { ++ticks; }
    static bool Has(const std::vector<WinHandle>& v, HWND w) {
        return std::find(v.begin(), v.end(), FromHwnd(w)) != v.end();
    }
};

HWND MakeWindow(HWND parent, bool visible) {
    const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(0, L"STATIC", L"Rule target", style, 10, 10, 200, 100, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Wine 8 reports only the creation, even of this process's windows; Windows reports the
// showing and the destruction as well, which the rules take when they come.
TEST(Win32WinEvents, ReportsTheCreationOfTopLevelWindowsOnly) {
    Win32WinEvents events;
    RecordingSink sink;
    events.Install(&sink);
    ASSERT_TRUE(events.Installed());
    HWND top = MakeWindow(nullptr, false);
    HWND child = MakeWindow(top, true);
    ASSERT_TRUE(PumpUntil([&] { return RecordingSink::Has(sink.created, top); }));
    ShowWindow(top, SW_SHOWNA);
    PumpUntil([] { return false; }, 200);
    // A child window is no new window to hide.
    EXPECT_FALSE(RecordingSink::Has(sink.created, child));
    EXPECT_FALSE(RecordingSink::Has(sink.shown, child));
    DestroyWindow(top);

    events.Uninstall();
    EXPECT_FALSE(events.Installed());
    const auto before = sink.created.size();
    HWND later = MakeWindow(nullptr, true);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(sink.created.size(), before);
    DestroyWindow(later);
}

TEST(Win32WinEvents, TimerRunsOnceAndOnlyWhileSet) {
    Win32WinEvents events;
    RecordingSink sink;
    events.Install(&sink);
    const std::uint64_t start = events.NowMs();
    events.SetTimer(30);
    EXPECT_TRUE(events.TimerSet());
    ASSERT_TRUE(PumpUntil([&] { return sink.ticks == 1; }));
    EXPECT_GE(events.NowMs() - start, 25u);
    EXPECT_FALSE(events.TimerSet());
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(sink.ticks, 1);
    // Set again, then replaced, then stopped: no tick.
    events.SetTimer(30);
    events.SetTimer(60);
    events.KillTimer();
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(sink.ticks, 1);
    // Removing the watch stops the timer too.
    events.SetTimer(20);
    events.Uninstall();
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(sink.ticks, 1);
}

TEST(Win32RegistrySubKeys, ListedAndDeletedWithEverythingUnderThem) {
    const Text root = u"Software\\OxmereTest\\Sub" + FromW(std::to_wstring(GetCurrentProcessId()));
    RegDeleteTreeW(HKEY_CURRENT_USER, W(root));
    Win32Registry reg;
    auto key = reg.OpenCurrentUser(root, true);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->SubKeyNames().empty());
    ASSERT_NE(reg.OpenCurrentUser(root + u"\\1", true), nullptr);
    ASSERT_NE(reg.OpenCurrentUser(root + u"\\2\\deeper", true), nullptr);
    std::vector<Text> names = key->SubKeyNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Text>{u"1", u"2"}));
    EXPECT_TRUE(key->DeleteSubKey(u"2"));
    EXPECT_EQ(key->SubKeyNames(), std::vector<Text>{u"1"});
    EXPECT_FALSE(key->DeleteSubKey(u"2"));
    EXPECT_FALSE(key->DeleteSubKey(u""));  // never the key itself
    EXPECT_EQ(key->SubKeyNames(), std::vector<Text>{u"1"});
    key.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, W(root));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\OxmereTest");
}

}  // namespace
}  // namespace oxm::win32
