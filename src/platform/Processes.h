#pragma once
// Which process a window belongs to, and which process started another: for a program that
// Oxmere is asked to start hidden, whose first window may come from a process it starts.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

class IProcesses {
  public:
    virtual ~IProcesses() = default;
    // GetWindowThreadProcessId: the process of the window, 0 when it is gone.
    virtual std::uint32_t ProcessIdOf(WinHandle w) = 0;
    // The process that started this one, 0 when it is not known (or the process is gone).
    virtual std::uint32_t ParentProcessId(std::uint32_t processId) = 0;
    // Starts the program file with this process's rights, shown as it chooses, in its own
    // folder; false when it could not be started.
    virtual bool Start(const Text& path) = 0;
};

}  // namespace oxm
