#pragma once
// Which process a window belongs to, and the processes of a program started by /run: the one
// the command process started and every process started from it, at any depth.
#include <cstdint>
#include <memory>

#include "platform/Types.h"

namespace oxm {

// A started program and all it starts, held for as long as it is watched: a process id it
// names is always the same process, never a later one that got the id again.
class IProcessGroup {
  public:
    virtual ~IProcessGroup() = default;
    // Whether the process belongs to the group, whether or not those between it and the
    // started one still run.
    virtual bool Contains(std::uint32_t processId) = 0;
    // Whether any process of the group still runs.
    virtual bool Running() = 0;
};

class IProcesses {
  public:
    virtual ~IProcesses() = default;
    // GetWindowThreadProcessId: the process of the window, 0 when it is gone.
    virtual std::uint32_t ProcessIdOf(WinHandle w) = 0;
    // The process `processId`, just started (suspended) by the process that owns the window
    // `starter`, as a group with all it will start. Nothing when that process did not start
    // it, or it cannot be held.
    virtual std::unique_ptr<IProcessGroup> HoldStarted(std::uint32_t processId,
                                                       WinHandle starter) = 0;
    // Starts the program file with this process's rights, shown as it chooses, in its own
    // folder; false when it could not be started.
    virtual bool Start(const Text& path) = 0;
};

}  // namespace oxm
