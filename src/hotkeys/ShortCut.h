#pragma once
// Shortcut codes: one key plus any of Shift, Ctrl and Alt in 16 bits, and their text form.
// The texts are what the registry keeps, so a text written by one run must parse back to the
// same code in the next: the fixed names and the parse rules below never change.
//
// Layout: bits 0-7 the virtual key, bits 8-12 zero in every code the program makes, bit 13
// Shift, bit 14 Ctrl, bit 15 Alt. 0 means no shortcut.
#include <cstdint>
#include <initializer_list>

#include "platform/Types.h"

namespace oxm {

using TShortCut = std::uint16_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// Members of a modifier set, in their declared order.
enum TShiftStateMember : std::uint8_t { ssShift, ssAlt, ssCtrl };

// A set of TShiftStateMember.
class TShiftState {
  public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftStateMember> members) {
        for (auto m : members) Include(m);
    }
    constexpr bool Contains(TShiftStateMember m) const { return (bits_ >> m) & 1u; }
    constexpr TShiftState& Include(TShiftStateMember m) {
        bits_ = std::uint8_t(bits_ | (1u << m));
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

  private:
    std::uint8_t bits_ = 0;
};

struct TShortCutKey {
    std::uint16_t key = 0;  // bits 0-12 of the code
    TShiftState shift;
    friend constexpr bool operator==(const TShortCutKey&, const TShortCutKey&) = default;
};

// Text of a code: "Shift+", "Ctrl+", "Alt+" (always in that order) before the key's name.
// Empty when the key has no name, whatever the modifier bits.
Text ShortCutToText(TShortCut code);

// The code a text names, 0 when it names none. Prefixes "Shift+", "Ctrl+", "^" and "Alt+"
// are stripped from the front in any order and number, case-insensitively under the user's
// locale; the rest must equal a key's whole name. No blanks are trimmed. When several key
// codes share a name the lowest wins, so codes 0-7 never come out.
TShortCut TextToShortCut(const Text& text);

TShortCutKey ShortCutToKey(TShortCut code);

// The hotkey editor control's own modifier flags (HOTKEYF_*).
inline constexpr std::uint8_t hkShift = 1;
inline constexpr std::uint8_t hkCtrl = 2;
inline constexpr std::uint8_t hkAlt = 4;
inline constexpr std::uint8_t hkExt = 8;

// What an editor holds for a code: key = code AND 0x1FFF, and its hk* flags.
struct THotKeyValue {
    std::uint16_t key = 0;
    std::uint8_t modifiers = 0;
    friend constexpr bool operator==(const THotKeyValue&, const THotKeyValue&) = default;
};

// HKM_GETHOTKEY's answer (low byte key, high byte hk* flags) as a code; hkExt is dropped.
TShortCut HotKeyRawToShortCut(std::uint16_t raw);
THotKeyValue ShortCutToHotKeyValue(TShortCut code);
// The HKM_SETHOTKEY argument for a code: flags in the high byte, the key's low byte below.
std::uint16_t ShortCutToHotKeyRaw(TShortCut code);

struct TVirtualKeyModifiers {
    std::uint16_t VirtualKey = 0;
    std::uint32_t Modifiers = 0;  // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
};
// A shortcut code as RegisterHotKey wants it.
TVirtualKeyModifiers ShortCutToModifiers(std::uint16_t code);

}  // namespace oxm
