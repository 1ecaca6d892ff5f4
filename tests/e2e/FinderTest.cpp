// The window finder from outside: its key assigned from the keyboard, then opened over other
// programs' windows, filtered by typing, and used to bring one back and hide another.
#include "e2e/E2ETest.h"
#include "support/TestText.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace e2e {
namespace {

using oxm::test::Narrow;

// A program of the Wine installation, closed at the end of the test.
struct Program {
    Launched p;
    const wchar_t* windowClass;
    // Set by Up to the program's first top-level window of windowClass; null until Up succeeds.
    HWND window = nullptr;
    Program(const wchar_t* exe, const wchar_t* cls) : p(Launch(exe, L"")), windowClass(cls) {}
    ~Program() {
        // A failed launch leaves no handle, so there is nothing to close or to wait on.
        if (!p.process) return;
        for (HWND w : TopWindows(p.pid, windowClass)) PostMessageW(w, WM_CLOSE, 0, 0);
        // Closing is first asked for by posting WM_CLOSE to each window of the class; only a
        // process still running after WaitExit's default wait is terminated, and it is then waited
        // for once more before its handle is closed.
        if (!WaitExit(p.process)) TerminateProcess(p.process, 1);
        WaitExit(p.process);
        CloseHandle(p.process);
    }
    bool Up() {
        return p.process && WaitFor(
                                [&] {
                                    // Each poll stores the window it found, so after a true result
                                    // window holds the visible one.
                                    window = FirstTopWindow(p.pid, windowClass);
                                    return window && IsWindowVisible(window);
                                },
                                kStartWaitMs);
    }
};

class Finder : public E2E {
  protected:
    HWND FinderWindow() const {
        HWND w = FirstTopWindow(app.Pid(), L"TFrmFinder");
        // Null while the finder is hidden as well as when it does not exist, so waiting for null
        // waits for it to close.
        return w && IsWindowVisible(w) ? w : nullptr;
    }
    HWND List(HWND finder) const {
        // The rows are read from the first list view found under the finder.
        auto lists = Descendants(finder, WC_LISTVIEWW);
        return lists.empty() ? nullptr : lists[0];
    }
    // Counts the rows the list currently shows, which typing narrows.
    LRESULT Rows(HWND finder) const { return SendMessageW(List(finder), LVM_GETITEMCOUNT, 0, 0); }
    // Presses the finder's key; the finder once it is in front.
    HWND OpenFinder() {
        PressKey(VK_F7);
        HWND finder = nullptr;
        WaitFor([&] {
            finder = FinderWindow();
            // Both visible and in front are required, because typed keys go to the foreground
            // window.
            return finder && GetForegroundWindow() == finder;
        });
        return finder;
    }
    static void Type(const char* text) {
        // Each character is sent as a virtual-key code: for letters the uppercase ASCII code is
        // the key's code, so 'n' becomes 'N', 0x4E.
        for (const char* c = text; *c; ++c) PressKey(static_cast<WORD>(std::toupper(*c)));
    }
};

TEST_F(Finder, KeyAssignedFromTheKeyboardOpensItAndItBringsBackOrHidesWhatIsTyped) {
    // The fifth row of the hotkey page: typed and assigned from the keyboard alone.
    StartOxmere();
    // Key presses go to the foreground window, so the settings window must be in front before any
    // tabbing.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app.Main(); }));
    std::vector<HWND> editors = Descendants(app.Main(), L"msctls_hotkey32"), assign;
    for (HWND b : Descendants(app.Main(), L"Button"))
        if (WindowText(b) == L"Assign") assign.push_back(b);
    // Enumeration order is not screen order, so both lists are sorted by top edge to pair each
    // row's editor with its Assign button.
    auto byTop = [](std::vector<HWND>& ws) {
        std::sort(ws.begin(), ws.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.top < rb.top;
        });
    };
    byTop(editors);
    byTop(assign);
    ASSERT_EQ(editors.size(), 5u);
    ASSERT_EQ(assign.size(), 5u);
    // HKM_GETHOTKEY gives 0 while an editor holds no key.
    EXPECT_EQ(SendMessageW(editors[4], HKM_GETHOTKEY, 0, 0), 0) << "no key until one is assigned";
    // Focus starts in the first editor, and each Tab moves one row down, so four presses reach
    // editors[4].
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[0]; }));
    for (int i = 1; i <= 4; ++i) {
        PressKey(VK_TAB);
        ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[i]; })) << i;
    }
    // F7 typed into the focused editor; the row's Assign button is then awaited until enabled.
    PressKey(VK_F7);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(assign[4]) != FALSE; }));
    // Tab moves from the fifth editor to its Assign button, and Space clicks it.
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == assign[4]; }));
    PressKey(VK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return ReadString(kSettingsKey, L"keyFind") == L"F7"; }));
    // SC_CLOSE only hides the settings window: the test waits for invisibility, and the finder is
    // later looked up in the same process.
    PostMessageW(app.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(app.Main()); }));

    // Notepad hidden by F4, and four other windows open.
    Program notepad(L"C:\\windows\\notepad.exe", L"Notepad");
    ASSERT_TRUE(notepad.Up()) << "Notepad did not start";
    ASSERT_TRUE(BringToForeground(notepad.window));
    // F4 is pressed with the window in front, which is why it is brought forward first.
    PressKey(VK_F4);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(notepad.window); }));
    Program mine(L"C:\\windows\\system32\\winemine.exe", L"WineMine");
    ASSERT_TRUE(mine.Up()) << "WineMine did not start";
    TestWindow first(L"E2E finder window one"), second(L"E2E finder window two", 200, 160),
        third(L"E2E finder window three", 280, 220);
    ASSERT_TRUE(BringToForeground(third.Hwnd()));

    HWND finder = OpenFinder();
    ASSERT_NE(finder, nullptr) << "the finder is not in front; foreground is "
                               << Narrow(WindowText(GetForegroundWindow()));
    // At least the five windows opened here; the check allows further rows.
    EXPECT_GE(Rows(finder), 5);
    // The filter is expected to leave only the hidden window's row.
    Type("notep");
    EXPECT_TRUE(WaitFor([&] { return Rows(finder) == 1; })) << Rows(finder) << " rows";
    // Enter on the one remaining row shows that window, puts it in front, and closes the finder.
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] {
        return IsWindowVisible(notepad.window) && GetForegroundWindow() == notepad.window;
    })) << "Notepad is not back in front";
    EXPECT_TRUE(WaitFor([&] { return FinderWindow() == nullptr; }));

    // Ctrl+Enter hides WineMine; the finder stays, and Esc gives the focus back to Notepad.
    finder = OpenFinder();
    ASSERT_NE(finder, nullptr);
    Type("mine");
    ASSERT_TRUE(WaitFor([&] { return Rows(finder) == 1; })) << Rows(finder) << " rows";
    // Ctrl+Enter hides the chosen window instead, and the finder stays open and in front with the
    // row still listed.
    PressChord({VK_CONTROL}, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(mine.window); })) << "WineMine not hidden";
    EXPECT_EQ(FinderWindow(), finder);
    EXPECT_EQ(GetForegroundWindow(), finder);
    EXPECT_EQ(Rows(finder), 1) << "listed again, as hidden";
    // Esc closes the finder, and the foreground returns to the window that was in front before it
    // opened.
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] {
        return FinderWindow() == nullptr && GetForegroundWindow() == notepad.window;
    })) << "the focus did not go back to Notepad";
}

}  // namespace
}  // namespace e2e
