#pragma once
// Command ids (WM_COMMAND) of the main window's menu bar. The tests and tools that drive the
// program from outside post them, so they are fixed here rather than read off the menu's
// layout. Items without one are numbered kMainMenuFirstId + their depth-first position.
#include <cstdint>

namespace oxm {

inline constexpr std::uint32_t kMainMenuFirstId = 0x100;

enum MenuCommand : std::uint32_t {
    kCmdExit = 0x101,       // File > Exit
    kCmdHelpTopic = 0x103,  // Help > Help Topic
    kCmdAbout = 0x105,      // Help > About
};

}  // namespace oxm
