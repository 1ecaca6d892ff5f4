// The keyboard layout's key names, the locale's text rules and the mouse hook as the logic
// relies on them. The same cases run against the fakes natively and against the real calls
// under Wine (its US layout and English locale, the fake's model).
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "contract/ContractEnv.h"

namespace oxm::contract {
namespace {

class InputContract : public ::testing::Test {
  protected:
    std::unique_ptr<ContractEnv> env = MakeContractEnv();
    Platform& sys = env->platform();
};

// The keys the shortcut texts take from the layout rather than from their own table. Wine on
// X11 names some keys by their keysym where Windows has words; the fake follows Windows. Both
// name Num Lock's plain scan code "Pause" (Num Lock's own name needs the extended bit).
TEST_F(InputContract, TheLayoutNamesKeysByTheirScanCode) {
    IKeyboardLayout& keyboard = *sys.keyboard;
    struct Name {
        std::uint8_t vk;
        Text windows, wine;
    };
    const Name names[] = {
        {0x90, u"Pause", u"Pause"},
        {0x13, u"Pause", u"Pause"},
        {0x91, u"Scroll Lock", u"Scroll_Lock"},
        {0x14, u"Caps Lock", u"Caps_Lock"},
        {0x6A, u"Num *", u"KP_Multiply"},
        {0xBA, u";", u";"},
        {0xBB, u"=", u"="},
        {0xBC, u",", u","},
        {0x07, u"", u""},  // no scan code: no name
    };
    for (const Name& n : names)
        EXPECT_EQ(keyboard.KeyName(n.vk), env->side() == Side::Fake ? n.windows : n.wine)
            << int(n.vk);
}

TEST_F(InputContract, TextIsComparedAndLoweredByTheLocalesRules) {
    IKeyboardLayout& locale = *sys.keyboard;
    struct Case {
        Text a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"Notepad.EXE", u"notepad.exe", true},
        {u"\u00c9COLE", u"\u00e9cole", true},  // beyond ASCII
        {u"ecole", u"\u00e9cole", false},      // accents count
        {u"note", u"notepad", false},
        {u"", u"", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(locale.EqualIgnoreCase(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(locale.LowerCase(u"\u00c0 Notepad.EXE \u00de"), u"\u00e0 notepad.exe \u00fe");
    EXPECT_EQ(locale.LowerCase(u"\u00d7"), u"\u00d7") << "the multiplication sign has no case";
    EXPECT_EQ(locale.LowerCase(u""), u"");
}

// Installed, the hook takes a right-click on the minimise button of a window the window
// manager says could be listed, and asks its owner window to hide it; the window never sees
// the click. Anything else goes by.
TEST_F(InputContract, TheMouseHookTakesMinimizeButtonClicksWhileInstalled) {
    IMouseHook& hook = *sys.mouseHook;
    using Requests = std::vector<std::pair<WinHandle, WinHandle>>;
    WindowSpec hidden;
    hidden.title = u"Hook owner";
    hidden.visible = false;
    const WinHandle owner = env->CreateTopLevel(hidden);
    const WinHandle other = env->CreateTopLevel(hidden);
    WindowSpec s;
    s.title = u"Hook target";
    const WinHandle target = env->CreateTopLevel(s);
    s.title = u"Hook target's dialog";
    s.owner = target;
    s.normal = {520, 360, 900, 620};  // clear of its owner's buttons
    const WinHandle owned = env->CreateTopLevel(s);

    EXPECT_EQ(env->RightClickMinimizeButton(target), Requests{}) << "not installed";
    hook.Install(owner);
    EXPECT_EQ(env->RightClickMinimizeButton(target), (Requests{{owner, target}}));
    EXPECT_EQ(env->RightClickMinimizeButton(owned), Requests{}) << "an owned window";
    hook.Install(other);  // hooked afresh, not twice: one request, to the new owner
    EXPECT_EQ(env->RightClickMinimizeButton(target), (Requests{{other, target}}));
    hook.Uninstall();
    EXPECT_EQ(env->RightClickMinimizeButton(target), Requests{}) << "uninstalled";
    hook.Uninstall();  // nothing to remove: nothing happens
}

}  // namespace
}  // namespace oxm::contract
