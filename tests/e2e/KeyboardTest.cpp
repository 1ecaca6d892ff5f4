// The settings window used from the keyboard alone, as in any Windows settings dialog.
#include "e2e/E2ETest.h"
#include "support/TestText.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

using oxm::test::Narrow;

class Keyboard : public E2E {
  protected:
    void SetUp() override {
        E2E::SetUp();
        StartOxmere();
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app.Main(); }))
            << "not in the foreground";
        editors = ByTop(Descendants(app.Main(), L"msctls_hotkey32"));
        ASSERT_EQ(editors.size(), 5u);
        for (HWND b : Descendants(app.Main(), L"Button")) {
            const LONG_PTR type = GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK;
            if (WindowText(b) == L"Assign") assign.push_back(b);
            if (WindowText(b) == L"Hide") hide = b;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) boxes.push_back(b);
        }
        assign = ByTop(assign);
        // The Advanced page's boxes: those on the same page as its first one.
        HWND page = nullptr;
        for (HWND b : boxes)
            if (WindowText(b) == L"Display icon in system tray") page = GetParent(b);
        std::erase_if(boxes, [&](HWND b) { return GetParent(b) != page; });
        boxes = ByTop(boxes);
        ASSERT_EQ(assign.size(), 5u);
        ASSERT_EQ(boxes.size(), 3u);
        ASSERT_NE(hide, nullptr);
        auto tabs = Descendants(app.Main(), WC_TABCONTROLW);
        ASSERT_EQ(tabs.size(), 1u);
        tab = tabs[0];
    }

    static std::vector<HWND> ByTop(std::vector<HWND> ws) {
        std::sort(ws.begin(), ws.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.top < rb.top;
        });
        return ws;
    }

    std::string Name(HWND w) const {
        for (std::size_t i = 0; i < editors.size(); ++i) {
            if (w == editors[i]) return "editor " + std::to_string(i);
            if (w == assign[i]) return "Assign " + std::to_string(i);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (w == boxes[i]) return "check box " + std::to_string(i);
        if (w == tab) return "tab control";
        if (w == hide) return "Hide";
        return w ? "other: " + Narrow(WindowText(w)) : "nothing";
    }

    // Presses the key (with the keys held) once per expected stop and checks each.
    void ExpectStops(std::initializer_list<WORD> held, WORD vk, const std::vector<HWND>& stops) {
        for (HWND want : stops) {
            PressChord(held, vk);
            EXPECT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == want; }, 2000))
                << "expected " << Name(want) << ", focus is on " << Name(FocusOf(app.Main()));
        }
    }

    std::vector<HWND> editors, assign, boxes;
    HWND hide = nullptr, tab = nullptr;
};

TEST_F(Keyboard, TabVisitsThePageInReadingOrderThenTheTabsThenHideAndWraps) {
    // The window opens with the first editor focused; a key typed there enables its Assign.
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[0]; }))
        << Name(FocusOf(app.Main()));
    PressKey(VK_F8);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(assign[0]) != FALSE; }));
    EXPECT_EQ(SendMessageW(editors[0], HKM_GETHOTKEY, 0, 0), VK_F8);

    // Disabled Assign buttons are passed over.
    ExpectStops({}, VK_TAB,
                {assign[0], editors[1], editors[2], editors[3], editors[4], tab, hide, editors[0]});
    ExpectStops({VK_SHIFT}, VK_TAB,
                {hide, tab, editors[4], editors[3], editors[2], editors[1], assign[0], editors[0]});

    // Ctrl+Tab turns the page from inside it; its first box takes the focus.
    PressChord({VK_CONTROL}, VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(boxes[0]) && !IsWindowVisible(editors[0]); }));
    EXPECT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == boxes[0]; }))
        << Name(FocusOf(app.Main()));
    ExpectStops({}, VK_TAB, {boxes[1], boxes[2], tab, hide, boxes[0]});

    // Ctrl+Shift+Tab turns it back, from the Hide button too.
    ExpectStops({}, VK_TAB, {boxes[1], boxes[2], tab, hide});
    PressChord({VK_CONTROL, VK_SHIFT}, VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(editors[0]) && !IsWindowVisible(boxes[0]); }));
    EXPECT_EQ(FocusOf(app.Main()), hide) << "focus outside the page stays where it is";

    // Right and Left on the focused tab control turn the pages too.
    ExpectStops({VK_SHIFT}, VK_TAB, {tab});
    PressKey(VK_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(boxes[0]) != FALSE; }));
    PressKey(VK_LEFT);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(editors[0]) != FALSE; }));
    EXPECT_EQ(FocusOf(app.Main()), tab);
}

// Shift, Ctrl and Shift+Ctrl with Tab move the focus or turn the pages, from an editor as from
// anywhere: no editor takes them for a combination. A modifier with another key still counts.
TEST_F(Keyboard, TabWithModifiersLeavesTheEditorsAsTheyWere) {
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[0]; }))
        << Name(FocusOf(app.Main()));
    std::vector<LRESULT> before;
    for (HWND e : editors) before.push_back(SendMessageW(e, HKM_GETHOTKEY, 0, 0));
    ASSERT_EQ(before[0], VK_F4);

    // Around the page backwards, through every editor, twice.
    ExpectStops({VK_SHIFT}, VK_TAB,
                {hide, tab, editors[4], editors[3], editors[2], editors[1], editors[0]});
    ExpectStops({VK_SHIFT}, VK_TAB,
                {hide, tab, editors[4], editors[3], editors[2], editors[1], editors[0]});
    // The pages turn from the first editor, and come back to it.
    for (auto held : {std::initializer_list<WORD>{VK_CONTROL},
                      std::initializer_list<WORD>{VK_CONTROL, VK_SHIFT}}) {
        PressChord(held, VK_TAB);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(editors[0]); }))
            << "the page did not turn";
        PressChord(held.size() == 1 ? std::initializer_list<WORD>{VK_CONTROL, VK_SHIFT}
                                    : std::initializer_list<WORD>{VK_CONTROL},
                   VK_TAB);
        EXPECT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[0]; }))
            << Name(FocusOf(app.Main()));
    }
    ASSERT_TRUE(Responds(app.Main()));
    for (std::size_t i = 0; i < editors.size(); ++i) {
        EXPECT_EQ(SendMessageW(editors[i], HKM_GETHOTKEY, 0, 0), before[i]) << "editor " << i;
        EXPECT_FALSE(IsWindowEnabled(assign[i])) << "Assign " << i;
    }

    PressChord({VK_CONTROL}, VK_F5);
    EXPECT_TRUE(WaitFor([&] {
        return SendMessageW(editors[0], HKM_GETHOTKEY, 0, 0) == MAKEWORD(VK_F5, HOTKEYF_CONTROL);
    }));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(assign[0]) != FALSE; }));
}

// Another program posts characters to a control of a page that is not shown: nothing happens,
// and the window goes on answering.
TEST_F(Keyboard, CharactersForAControlNotShownDoNothing) {
    auto post = [](HWND target, WPARAM ch) {
        for (UINT msg : {WM_CHAR, WM_SYSCHAR, WM_IME_CHAR})
            PostMessageW(target, msg, ch, 0x20000001);
        PostMessageW(target, WM_KEYDOWN, 'A', 1);
        PostMessageW(target, WM_KEYUP, 'A', 0xC0000001);
    };
    ASSERT_FALSE(IsWindowVisible(boxes[0]));
    const LRESULT checked = SendMessageW(boxes[0], BM_GETCHECK, 0, 0);
    post(boxes[0], 'd');
    ASSERT_TRUE(Responds(app.Main(), 5000)) << "the window no longer answers";
    EXPECT_EQ(SendMessageW(boxes[0], BM_GETCHECK, 0, 0), checked);

    const LRESULT key = SendMessageW(editors[0], HKM_GETHOTKEY, 0, 0);
    PressChord({VK_CONTROL}, VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(editors[0]); }));
    post(editors[0], 'a');
    ASSERT_TRUE(Responds(app.Main(), 5000)) << "the window no longer answers";
    EXPECT_EQ(SendMessageW(editors[0], HKM_GETHOTKEY, 0, 0), key);
    EXPECT_FALSE(IsWindowEnabled(assign[0]));
    EXPECT_EQ(FindPopupMenu(app.Pid()), nullptr);

    // And with the window closed.
    PostMessageW(app.Main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(app.Main()); }));
    post(editors[1], 'f');
    ASSERT_TRUE(Responds(app.Main(), 5000)) << "the window no longer answers";
    EXPECT_TRUE(Responds(app.AppWindow(), 5000));
}

TEST_F(Keyboard, SpaceOnACheckBoxAsksAsAClickDoes) {
    PressChord({VK_CONTROL}, VK_TAB);
    ExpectStops({}, VK_TAB, {boxes[1], boxes[2]});
    ASSERT_EQ(SendMessageW(boxes[2], BM_GETCHECK, 0, 0), BST_CHECKED);
    // Unchecking restore-on-exit asks first; "No" keeps it.
    PressKey(VK_SPACE);
    auto asked = TakeMessageBox(app.Pid(), L"Warnning", nullptr, IDNO);
    ASSERT_TRUE(asked.has_value()) << "no question";
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(boxes[2], BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    EXPECT_EQ(ReadDword(L"ExitRestoreWindow"), 1u);
    // Space on the start-with-Windows box: no question, stored at once.
    ExpectStops({VK_SHIFT}, VK_TAB, {boxes[1]});
    PressKey(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] { return ReadDword(L"AutoStart") == 0u; }));
    EXPECT_EQ(SendMessageW(boxes[1], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The focus rectangle is drawn once the keyboard is in use.
    const LRESULT uiState = SendMessageW(boxes[1], WM_QUERYUISTATE, 0, 0);
    EXPECT_FALSE(uiState & UISF_HIDEFOCUS);
}

// Oxmere's own hotkeys, pressed while one of its editors has the focus, are the key typed
// there: nothing is hidden, no menu opens and no icon is added. Elsewhere in the settings
// window they never put the window into the hidden list.
TEST_F(Keyboard, OwnHotkeysPressedInAnEditorAreTypedIntoIt) {
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[0]; }))
        << Name(FocusOf(app.Main()));
    const auto mainId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(app.Main()));
    for (WORD vk : {VK_F3, VK_F2, VK_F4}) {
        PressKey(vk);
        EXPECT_TRUE(WaitFor([&] { return SendMessageW(editors[0], HKM_GETHOTKEY, 0, 0) == vk; }))
            << "key " << vk << " not typed: " << SendMessageW(editors[0], HKM_GETHOTKEY, 0, 0);
        ASSERT_TRUE(Responds(app.Main()));
        EXPECT_TRUE(IsWindowVisible(app.Main())) << "key " << vk;
        EXPECT_EQ(FindPopupMenu(app.Pid()), nullptr) << "key " << vk;
        EXPECT_FALSE(NotifyIconExists(app.Main(), mainId)) << "key " << vk;
    }
    EXPECT_TRUE(IsWindowEnabled(assign[0]));

    // On the Assign button the keys act, and the settings window is no window of theirs.
    ExpectStops({}, VK_TAB, {assign[0]});
    PressKey(VK_F4);
    PressKey(VK_F3);
    HWND menu = OpenMenuByPostedHotkey(app);
    ASSERT_NE(menu, nullptr);
    const auto hidden = HiddenMenuSection(menu);
    const auto items = ReadMenuItems(menu);
    ASSERT_TRUE(CloseMenu(app));
    EXPECT_TRUE(IsWindowVisible(app.Main()));
    EXPECT_FALSE(NotifyIconExists(app.Main(), mainId));
    if (hidden) {
        EXPECT_TRUE(hidden->empty());
    }
    if (items) {
        for (const std::wstring& item : *items)
            EXPECT_EQ(item.find(L"Qualdrex Pallion"), std::wstring::npos) << "listed";
    }
}

// The fourth row, from a fresh registry: no key until one is typed and assigned, then it works.
TEST_F(Keyboard, ShowLastKeyIsTypedAndAssignedFromTheKeyboardAndWorks) {
    EXPECT_EQ(SendMessageW(editors[3], HKM_GETHOTKEY, 0, 0), 0);
    EXPECT_FALSE(ReadString(kSettingsKey, L"keyShowLast").has_value());
    ASSERT_TRUE(WaitFor([&] { return FocusOf(app.Main()) == editors[0]; }));
    ExpectStops({}, VK_TAB, {editors[1], editors[2], editors[3]});
    PressChord({VK_CONTROL}, VK_F9);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(assign[3]) != FALSE; }));
    ExpectStops({}, VK_TAB, {assign[3]});
    PressKey(VK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return ReadString(kSettingsKey, L"keyShowLast") == L"Ctrl+F9"; }));

    TestWindow target(L"E2E shown by the show-last key");
    ASSERT_TRUE(BringToForeground(target.Hwnd()));
    PressKey(VK_F4);
    ASSERT_TRUE(WaitFor([&] { return !target.Visible(); }));
    PressChord({VK_CONTROL}, VK_F9);
    EXPECT_TRUE(WaitFor([&] { return target.Visible(); }));
}

}  // namespace
}  // namespace e2e
