// The rule dialog's window under Wine: it shows the rule, lays its controls out inside itself,
// and hands back what OK accepted; Cancel and the close button leave the rule alone.
#include "forms/win32/RuleDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/WindowCatalogue.h"
#include "forms/RulesPage.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Win32Platform.h"
#include "support/ProgramGlobals.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

// What to do once the dialog is up; run from a timer of this thread, inside the dialog's loop.
std::function<void(HWND)> g_whileOpen;

// Polled every 10 ms by the thread timer that Show sets. The dialog may not exist or be visible
// yet on the first ticks, so the timer keeps firing until it is.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindWindowW(kRuleDialogClassName, nullptr);
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, id);
    // Exchanging with nullptr clears the action before it runs, so a late tick or the next Show
    // never repeats it.
    if (auto f = std::exchange(g_whileOpen, nullptr)) f(dialog);
}

std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}

class RuleDialogWin32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // A visible owner, so the test can see the dialog disable it while modal and enable it
        // again afterwards.
        owner =
            test::MakeScratchWindow(L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500, 400);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override { DestroyWindow(owner); }
    // Shows the dialog on the rule, running `whileOpen` once it is up.
    bool Show(HideRule& rule, std::function<void(HWND)> whileOpen) {
        g_whileOpen = std::move(whileOpen);
        // A timer with no window is queued to this thread, and ShowRuleDialog's modal loop pumps
        // that queue, so OnTimer runs while the call below is still blocked.
        SetTimer(nullptr, 0, 10, OnTimer);
        // Returns once the dialog closes: true after OK, false after Cancel or the close button,
        // as the cases below check.
        return ShowRuleDialog(owner, rule);
    }
    HWND owner = nullptr;
};

TEST_F(RuleDialogWin32Test, ShowsTheRuleAndReturnsWhatOkAccepted) {
    HideRule rule{u"notepad.exe", u"Secret", kRuleHideToTray};
    bool sawIt = false;
    EXPECT_TRUE(Show(rule, [&](HWND dialog) {
        sawIt = true;
        EXPECT_FALSE(IsWindowEnabled(owner)) << "modal over its owner";
        EXPECT_NE(RuleDialogModelOf(dialog), nullptr);
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        EXPECT_STREQ(caption, L"Hide rule");
        EXPECT_EQ(ItemText(dialog, 101), L"notepad.exe");
        EXPECT_EQ(ItemText(dialog, 102), L"Secret");
        // kRuleHideToTray shows as index 1. Selecting index 0 below comes back as kRuleHide.
        EXPECT_EQ(SendDlgItemMessageW(dialog, 103, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(ItemText(dialog, 104), L"Pic&k window...");
        // Every control has a size and lies inside the dialog.
        RECT client;
        GetClientRect(dialog, &client);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(c, &r);
            // The RECT's two corners are treated as two POINTs and moved from screen to
            // dialog-client coordinates, so they can be compared with the client rectangle.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_GT(r.right - r.left, 0) << GetDlgCtrlID(c);
            EXPECT_GT(r.bottom - r.top, 0) << GetDlgCtrlID(c);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << GetDlgCtrlID(c);
        }
        SetDlgItemTextW(dialog, 101, L"");
        SetDlgItemTextW(dialog, 102, L"Report");
        SendDlgItemMessageW(dialog, 103, CB_SETCURSEL, 0, 0);
        // Posted rather than sent, so OK is handled by the dialog's loop after this callback has
        // returned.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_TRUE(sawIt);
    // The emptied first field is still accepted by OK.
    EXPECT_EQ(rule, (HideRule{u"", u"Report", kRuleHide}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowW(kRuleDialogClassName, nullptr), nullptr) << "gone once closed";
}

TEST_F(RuleDialogWin32Test, CancelAndTheCloseButtonLeaveTheRuleAlone) {
    // Each pass closes the dialog one way: first WM_COMMAND with IDCANCEL, then WM_CLOSE with
    // wParam 0. Either way the edit to field 101 must be dropped.
    for (UINT close : {UINT(WM_COMMAND), UINT(WM_CLOSE)}) {
        HideRule rule{u"calc.exe", u"", kRuleHide};
        EXPECT_FALSE(Show(rule, [close](HWND dialog) {
            SetDlgItemTextW(dialog, 101, L"notepad.exe");
            PostMessageW(dialog, close, close == WM_COMMAND ? IDCANCEL : 0, 0);
        }));
        EXPECT_EQ(rule, (HideRule{u"calc.exe", u"", kRuleHide})) << close;
    }
}

// After a pick the rule is ready: the focus is on OK, so Enter takes it. The program's own
// settings window is not offered.
TEST_F(RuleDialogWin32Test, PickedWindowFillsTheFieldsAndMovesTheFocusToOk) {
    test::ResetProgramGlobals();
    Win32PlatformServices services;
    // A real platform and a registered settings window let the picker list live windows and leave
    // that one out. Both are undone at the end.
    SetPlatform(services.MakePlatform());
    HWND settings = test::MakeScratchWindow(L"Qualdrex Pallion", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetSettingsWindow(FromHwnd(settings));
    HideRule rule{u"", u"", kRuleHide};
    std::vector<std::wstring> offered;
    HWND focus = nullptr, pick = nullptr, ok = nullptr;
    int stage = 0;
    EXPECT_FALSE(Show(rule, [&](HWND dialog) {
        pick = GetDlgItem(dialog, 104);
        ok = GetDlgItem(dialog, IDOK);
        SetFocus(pick);
        // The timer callback below must be captureless to pass as a TIMERPROC, so it reaches this
        // state through static storage.
        static std::function<bool()> step;
        step = [&, dialog]() {
            HWND menu = nullptr;
            for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w && !menu;
                 w = FindWindowExW(nullptr, w, L"#32768", nullptr))
                if (IsWindowVisible(w)) menu = w;
            // Stage 0: once a visible popup menu is up, record every item's text, then drive the
            // menu with posted keys.
            if (stage == 0 && menu) {
                auto items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
                for (int i = 0; i < GetMenuItemCount(items); ++i) {
                    wchar_t text[300] = {};
                    GetMenuStringW(items, static_cast<UINT>(i), text, 300, MF_BYPOSITION);
                    offered.push_back(text);
                }
                // Down to the owner window's item.
                for (std::size_t i = 0; i < offered.size(); ++i) {
                    // One Down is posted per item, up to and including the owner's. For the owner
                    // at index 2 that is three presses.
                    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
                    if (offered[i].rfind(L"owner  (", 0) == 0) break;
                }
                PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
                stage = 1;
                return false;
            }
            // Stage 1: the menu has closed and the pick has written the owner window's title into
            // the second field, so the focus can now be read.
            if (stage == 1 && !menu && ItemText(dialog, 102) == L"owner") {
                focus = GetFocus();
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return true;
            }
            return false;
        };
        // Polls step every 10 ms until it reports done. The first timer has already been killed by
        // OnTimer.
        SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            if (step()) KillTimer(nullptr, id);
        });
        // Posted like a click of the pick button, so the menu opens from the dialog's loop rather
        // than inside this callback.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(104, BN_CLICKED),
                     reinterpret_cast<LPARAM>(pick));
    }));
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [](const std::wstring& o) { return o.rfind(L"owner  (", 0) == 0; }));
    for (const std::wstring& o : offered)
        EXPECT_EQ(o.find(L"Qualdrex Pallion"), std::wstring::npos);
    EXPECT_EQ(focus, ok) << "the focus stayed on the pick button: " << (focus == pick);
    DestroyWindow(settings);
    // Clears the globals and the platform so later tests start from none.
    test::ResetProgramGlobals();
    SetPlatform(Platform{});
}

}  // namespace
}  // namespace oxm::win32
