#pragma once
// The switch the start-with-Windows entry puts after the program's path: start in the tray with
// the main window not shown. Settings write it into the entry; the command line reads it as no
// command, so both take it from here.

namespace oxm {

inline constexpr char16_t StartMinimizedSwitch[] = u"/startMin";

}  // namespace oxm
