/*
 * Converts shortcut codes, whose low byte is a virtual key and whose scShift, scCtrl and scAlt
 * bits are modifiers. They go to and from text, to the hotkey control's raw word, and to a key and
 * modifier split. Text is the modifier prefixes in Shift, Ctrl, Alt order followed by the key's
 * name, which is fixed for common keys and otherwise comes from the keyboard layout. Parsing
 * strips prefixes in any order and any case, then searches key codes 8 to 255 for the first whose
 * name matches what is left.
 */
#include "hotkeys/ShortCut.h"

#include <array>
#include <string_view>

#include "platform/Platform.h"

namespace oxm {
namespace {

using namespace std::string_view_literals;

constexpr std::u16string_view kShiftPrefix = u"Shift+"sv;
constexpr std::u16string_view kCtrlPrefix = u"Ctrl+"sv;
// Read as Ctrl when parsing; ShortCutToText never writes it.
constexpr std::u16string_view kCaretPrefix = u"^"sv;
constexpr std::u16string_view kAltPrefix = u"Alt+"sv;

// Names every stored text is built from; the empty view means "ask the keyboard layout".
std::u16string_view FixedKeyName(std::uint8_t k) {
    switch (k) {
        case 8:
            return u"BkSp"sv;
        case 9:
            return u"Tab"sv;
        case 13:
            return u"Enter"sv;
        case 27:
            return u"Esc"sv;
        case 32:
            return u"Space"sv;
        case 33:
            return u"PgUp"sv;
        case 34:
            return u"PgDn"sv;
        case 35:
            return u"End"sv;
        case 36:
            return u"Home"sv;
        case 37:
            return u"Left"sv;
        case 38:
            return u"Up"sv;
        case 39:
            return u"Right"sv;
        case 40:
            return u"Down"sv;
        case 45:
            return u"Ins"sv;
        case 46:
            return u"Del"sv;
        default:
            break;
    }
    static constexpr char16_t kDigits[] = u"0123456789";
    static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (k >= 48 && k <= 57) return {kDigits + (k - 48), 1};
    if (k >= 65 && k <= 90) return {kLetters + (k - 65), 1};
    // Keypad digits share the main digits' texts, so they never survive a round trip.
    if (k >= 96 && k <= 105) return {kDigits + (k - 96), 1};
    // Keys 112 to 135 are named F1 to F24: 112 gives "F1" in two characters, and 123 gives index
    // 11, n 12, "F12" in three.
    if (k >= 112 && k <= 135) {
        static constexpr auto kFKeys = [] {
            std::array<std::array<char16_t, 3>, 24> names{};
            for (int i = 0; i < 24; ++i) {
                int n = i + 1;
                names[i][0] = u'F';
                if (n < 10) {
                    names[i][1] = char16_t(u'0' + n);
                } else {
                    names[i][1] = char16_t(u'0' + n / 10);
                    names[i][2] = char16_t(u'0' + n % 10);
                }
            }
            return names;
        }();
        const auto& name = kFKeys[k - 112];
        // A zero third character marks a one-digit name, so that view is two long.
        return {name.data(), name[2] ? 3u : 2u};
    }
    return {};
}

// The bare name of key k into out, reusing out's storage.
void KeyNameInto(std::uint8_t k, Text& out) {
    auto fixed = FixedKeyName(k);
    if (!fixed.empty()) {
        out.assign(fixed);
        return;
    }
    out = Sys().keyboard->KeyName(k);
}

}  // namespace

Text ShortCutToText(TShortCut code) {
    Text name;
    KeyNameInto(std::uint8_t(code & 0xFF), name);
    // A key with no name gives empty text, whatever modifiers are set.
    if (name.empty()) return {};
    Text out;
    // Room for the name and every prefix, so appending never reallocates.
    out.reserve(name.size() + kShiftPrefix.size() + kCtrlPrefix.size() + kAltPrefix.size());
    if (code & scShift) out += kShiftPrefix;
    if (code & scCtrl) out += kCtrlPrefix;
    if (code & scAlt) out += kAltPrefix;
    out += name;
    return out;
}

TShortCut TextToShortCut(const Text& text) {
    IKeyboardLayout& kb = *Sys().keyboard;
    struct Prefix {
        Text text;
        TShortCut flag;
    };
    static const Prefix kPrefixes[] = {{Text(kShiftPrefix), scShift},
                                       {Text(kCaretPrefix), scCtrl},
                                       {Text(kCtrlPrefix), scCtrl},
                                       {Text(kAltPrefix), scAlt}};

    std::u16string_view rest = text;
    TShortCut flags = 0;
    Text head;  // the front of rest, as long as the prefix under test
    // Restarts the prefix list after each strip, so prefixes come off in any order: "ctrl+shift+a"
    // loses Ctrl+, then Shift+, and leaves "a" with scCtrl and scShift set.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const Prefix& p : kPrefixes) {
            if (rest.size() < p.text.size()) continue;
            head.assign(rest.substr(0, p.text.size()));
            if (kb.EqualIgnoreCase(head, p.text)) {
                rest.remove_prefix(p.text.size());
                flags |= p.flag;
                stripped = true;
                break;
            }
        }
    }
    // Prefixes alone, such as "Alt+", or empty text give 0.
    if (rest.empty()) return 0;

    const Text wanted(rest);
    Text name;
    // Keys are tried upward and the first match wins, so "5" parses as 53, never as keypad 101.
    for (unsigned k = 8; k <= 255; ++k) {
        KeyNameInto(std::uint8_t(k), name);
        // Nameless keys are compared too: the locale may find a text of ignorable
        // characters equal to the empty name.
        if (kb.EqualIgnoreCase(wanted, name)) return TShortCut(k | flags);
    }
    return 0;
}

TShortCutKey ShortCutToKey(TShortCut code) {
    TShortCutKey r;
    // Keeps the low 13 bits as the key and turns each flag into a shift-state member.
    r.key = std::uint16_t(code & 0x1FFF);
    if (code & scShift) r.shift.Include(ssShift);
    if (code & scCtrl) r.shift.Include(ssCtrl);
    if (code & scAlt) r.shift.Include(ssAlt);
    return r;
}

TShortCut HotKeyRawToShortCut(std::uint16_t raw) {
    // The raw word holds the key in its low byte and the control's modifier flags in its high
    // byte; each flag adds its shortcut bit.
    TShortCut code = TShortCut(raw & 0xFF);
    std::uint8_t mods = std::uint8_t(raw >> 8);
    if (mods & hkShift) code += scShift;
    if (mods & hkCtrl) code += scCtrl;
    if (mods & hkAlt) code += scAlt;
    return code;
}

THotKeyValue ShortCutToHotKeyValue(TShortCut code) {
    THotKeyValue v;
    v.key = std::uint16_t(code & 0x1FFF);
    if (code & scShift) v.modifiers |= hkShift;
    if (code & scCtrl) v.modifiers |= hkCtrl;
    if (code & scAlt) v.modifiers |= hkAlt;
    return v;
}

std::uint16_t ShortCutToHotKeyRaw(TShortCut code) {
    THotKeyValue v = ShortCutToHotKeyValue(code);
    // Repacks as modifiers times 256 plus the key's low byte, so key bits above that byte are
    // dropped.
    return std::uint16_t(v.modifiers << 8 | (v.key & 0xFF));
}

TVirtualKeyModifiers ShortCutToModifiers(std::uint16_t code) {
    const TShortCutKey split = ShortCutToKey(code);
    TVirtualKeyModifiers out;
    out.VirtualKey = split.key;
    // Shift sets the value 4 in Modifiers, Alt sets 1 and Ctrl sets 2; the key is the code's low
    // 13 bits.
    if (split.shift.Contains(ssShift)) out.Modifiers |= 4;
    if (split.shift.Contains(ssAlt)) out.Modifiers |= 1;
    if (split.shift.Contains(ssCtrl)) out.Modifiers |= 2;
    return out;
}

}  // namespace oxm
