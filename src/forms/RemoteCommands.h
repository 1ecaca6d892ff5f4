#pragma once
// What the running instance does with a command typed on the command line
// (remote/RemoteCommand.h): the same work as the hotkeys and the tray menu, on the windows
// the command names.
#include <functional>

#include "remote/RemoteCommand.h"

namespace oxm {

class TFrmOxmereMain;

struct CommandOutcome {
    int exitCode = remote::kExitNothing;
    Text output;  // /list's lines
    // /exit: the program ends as "Exit Program" ends it, once the command has its answer.
    bool exitAfterAnswer = false;
    // Dropped as a malformed record is: /run for a process its reply window's process did
    // not start.
    bool refused = false;
};

// /run: `runHidden` is told the window once the started program's first window is hidden, or
// 0 once the program and all it started have ended without one. A /run that finds every
// watch taken ends with kExitNothing at once.
// `working` is called after each window a command acts on.
CommandOutcome ExecuteCommand(TFrmOxmereMain& form, const remote::Command& command,
                              std::function<void(WinHandle)> runHidden,
                              const std::function<void()>& working = {});

// One line per window the tray menu lists, in its order, visible ones first: "V" or "H", a tab,
// the handle as 8 hex digits, a tab, the program file's name, a tab, the whole title; CR LF
// after each. Every character that breaks a line or a column inside a name or title (controls,
// NEL, line and paragraph separators) becomes a space. Windows closed while hidden are left
// out. Only in a list that would not fit a reply are titles cut, each to an equal share.
Text ListWindows();

}  // namespace oxm
