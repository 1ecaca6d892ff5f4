#pragma once
// A rule that hides a chosen program's windows, as a plain value. The settings store reads and
// writes it, the engine applies it and the rules page edits it; it lives below all three.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

inline constexpr std::uint32_t kRuleHide = 0;
inline constexpr std::uint32_t kRuleHideToTray = 1;
// When a rule acts: as a window appears, as it is minimised, or as its close button is clicked.
inline constexpr std::uint32_t kWhenAppears = 0;
inline constexpr std::uint32_t kWhenMinimized = 1;
inline constexpr std::uint32_t kWhenClosed = 2;

struct HideRule {
    Text Program;  // a program file name, e.g. notepad.exe; a folder before it is ignored
    Text Title;    // a text the title contains
    std::uint32_t Action = kRuleHide;
    std::uint32_t When = kWhenAppears;
    std::uint16_t HotKey = 0;  // a shortcut code that toggles the rule's program; 0 for none
    friend bool operator==(const HideRule&, const HideRule&) = default;
};

}  // namespace oxm
