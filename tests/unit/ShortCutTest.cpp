#include "hotkeys/ShortCut.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeServices.h"
#include "platform/Platform.h"
#include "support/TestText.h"

namespace oxm {
namespace {

using oxm::test::Narrow;

class ShortCutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform p;
        p.keyboard = &keyboard;
        SetPlatform(p);
    }
    void TearDown() override { SetPlatform(Platform{}); }
    fake::FakeKeyboard keyboard;
};

struct TextCase {
    TShortCut code;
    const char16_t* text;
};

TEST_F(ShortCutTest, CodeToText) {
    const TextCase cases[] = {
        {0x0073, u"F4"},
        {0x6073, u"Shift+Ctrl+F4"},
        {0x8073, u"Alt+F4"},
        {0xC041, u"Ctrl+Alt+A"},
        {0xE041, u"Shift+Ctrl+Alt+A"},
        {0xA073, u"Shift+Alt+F4"},
        {0x0070, u"F1"},
        {0x0079, u"F10"},
        {0x0087, u"F24"},
        {0x0008, u"BkSp"},
        {0x0009, u"Tab"},
        {0x000D, u"Enter"},
        {0x001B, u"Esc"},
        {0x0020, u"Space"},
        {0x0021, u"PgUp"},
        {0x0022, u"PgDn"},
        {0x0023, u"End"},
        {0x0024, u"Home"},
        {0x0025, u"Left"},
        {0x0026, u"Up"},
        {0x0027, u"Right"},
        {0x0028, u"Down"},
        {0x002D, u"Ins"},
        {0x002E, u"Del"},
        {0x0030, u"0"},
        {0x0039, u"9"},
        {0x005A, u"Z"},
        // Keypad digits borrow the main digits' texts.
        {0x0060, u"0"},
        {0x4065, u"Ctrl+5"},
        // Outside the fixed table the keyboard layout names the key.
        {0x0014, u"Caps Lock"},
        {0x20BA, u"Shift+;"},
        {0x006A, u"Num *"},
        // Bits 8-12 play no part.
        {0x1F73, u"F4"},
        // No name: empty whatever the modifiers.
        {0x0000, u""},
        {0xE000, u""},
        {0x4088, u""},  // just past F24, unnamed by the layout
        {0x00FF, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(ShortCutToText(c.code)), Narrow(c.text))
            << "code 0x" << std::hex << c.code;
}

TEST_F(ShortCutTest, TextToCode) {
    const TextCase cases[] = {
        {0x0073, u"F4"},
        {0x4073, u"Ctrl+F4"},
        {0x4073, u"ctrl+f4"},
        {0x4073, u"CTRL+F4"},
        {0x4073, u"^F4"},
        {0x4073, u"^Ctrl+F4"},
        {0x4073, u"Ctrl+Ctrl+F4"},
        {0xA073, u"Alt+Shift+F4"},
        {0xE041, u"alt+^shift+a"},
        {0x0087, u"F24"},
        {0x0008, u"bksp"},
        // Keypad digits parse to the lower, main digit keys.
        {0x4035, u"Ctrl+5"},
        {0x0030, u"0"},
        // Layout names are searched too.
        {0x0014, u"caps lock"},
        {0x20BC, u"Shift+,"},
        {0x006A, u"Num *"},
        // A "+" that is not part of a known prefix stays in the name.
        {0x00BB, u"="},
        {0x0000, u"Ctrl + F4"},
        {0x0000, u" F4"},
        {0x0000, u"F4 "},
        {0x0000, u"Ctrl+"},
        {0x0000, u"^"},
        {0x0000, u"Ctrl+NoSuchKey"},
        {0x0000, u""},
        {0x0000, u"Shift"},
        {0x0000, u"F25"},
        {0x0000, u"Ctrl-F4"},
        {0x0000, u"F4+Ctrl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToShortCut(c.text), c.code) << "text \"" << Narrow(c.text) << '"';
}

TEST_F(ShortCutTest, LowestCodeWinsWhenNamesCollide) {
    keyboard.names[0xC0] = u"Dup";
    keyboard.names[0x07] = u"Dup";  // below the searched range
    keyboard.names[0xE2] = u"dup";
    EXPECT_EQ(TextToShortCut(u"Dup"), 0xC0);
    EXPECT_EQ(TextToShortCut(u"Alt+DUP"), 0x80C0);
    // A layout name equal to a fixed one loses to the lower fixed key and wins over higher ones.
    keyboard.names[0x07] = u"A";
    keyboard.names[0x0A] = u"A";
    EXPECT_EQ(TextToShortCut(u"A"), 0x000A);
    keyboard.names[0xF0] = u"F4";
    EXPECT_EQ(TextToShortCut(u"F4"), 0x0073);
}

TEST_F(ShortCutTest, NamedCodesRoundTrip) {
    // Every named key survives text and back, except those named as a lower key is: the keypad
    // digits, and Num Lock, which the layout calls "Pause".
    for (unsigned k = 8; k <= 255; ++k) {
        for (TShortCut mods : {0x0000, 0x2000, 0x4000, 0x8000, 0xE000}) {
            TShortCut code = TShortCut(k | mods);
            Text text = ShortCutToText(code);
            if (text.empty()) continue;
            TShortCut expected = (k >= 96 && k <= 105) ? TShortCut((k - 48) | mods)
                                 : k == 0x90           ? TShortCut(0x13 | mods)
                                                       : code;
            EXPECT_EQ(TextToShortCut(text), expected) << Narrow(text);
        }
    }
}

TEST_F(ShortCutTest, PrefixesUseTheLayoutsComparison) {
    // A layout whose comparison ignores nothing: the prefixes must match exactly.
    struct StrictKeyboard : fake::FakeKeyboard {
        bool EqualIgnoreCase(const Text& a, const Text& b) override { return a == b; }
    } strict;
    Platform p;
    p.keyboard = &strict;
    SetPlatform(p);
    EXPECT_EQ(TextToShortCut(u"Ctrl+F4"), 0x4073);
    EXPECT_EQ(TextToShortCut(u"ctrl+F4"), 0);
    EXPECT_EQ(TextToShortCut(u"Ctrl+f4"), 0);
}

TEST_F(ShortCutTest, SplitIntoKeyAndModifiers) {
    EXPECT_EQ(ShortCutToKey(0x0073), (TShortCutKey{0x73, {}}));
    EXPECT_EQ(ShortCutToKey(0x2041), (TShortCutKey{0x41, {ssShift}}));
    EXPECT_EQ(ShortCutToKey(0x4041), (TShortCutKey{0x41, {ssCtrl}}));
    EXPECT_EQ(ShortCutToKey(0x8041), (TShortCutKey{0x41, {ssAlt}}));
    EXPECT_EQ(ShortCutToKey(0xFFFF), (TShortCutKey{0x1FFF, {ssShift, ssCtrl, ssAlt}}));
    TShiftState s = ShortCutToKey(0xA000).shift;
    EXPECT_TRUE(s.Contains(ssShift));
    EXPECT_TRUE(s.Contains(ssAlt));
    EXPECT_FALSE(s.Contains(ssCtrl));
}

TEST_F(ShortCutTest, HotKeyEditorValues) {
    struct Case {
        std::uint16_t raw;
        TShortCut code;
    };
    const Case reads[] = {
        {0x0073, 0x0073}, {0x0173, 0x2073}, {0x0273, 0x4073},
        {0x0473, 0x8073}, {0x0773, 0xE073}, {0x0873, 0x0073},  // the extended-key flag is dropped
        {0x0A2E, 0x402E}, {0x0F41, 0xE041}, {0x0000, 0x0000},
    };
    for (const auto& c : reads)
        EXPECT_EQ(HotKeyRawToShortCut(c.raw), c.code) << "raw 0x" << std::hex << c.raw;

    const Case writes[] = {
        {0x0073, 0x0073}, {0x0173, 0x2073}, {0x0273, 0x4073},
        {0x0473, 0x8073}, {0x0741, 0xE041}, {0x0000, 0x0000},
    };
    for (const auto& c : writes)
        EXPECT_EQ(ShortCutToHotKeyRaw(c.code), c.raw) << "code 0x" << std::hex << c.code;

    // The editor keeps bits 0-12 of the key; only its low byte reaches the control.
    EXPECT_EQ(ShortCutToHotKeyValue(0x5F41), (THotKeyValue{0x1F41, hkCtrl}));
    EXPECT_EQ(ShortCutToHotKeyRaw(0x5F41), 0x0241);
}

}  // namespace
}  // namespace oxm
