#pragma once
// Processes of windows, and the processes of a program started by /run held in a job object:
// every process started from one in the job is in the job too, at any depth, unless it asks
// to leave it (which the job allows, so a program that asks does not fail to start).
#include "platform/Processes.h"

namespace oxm::win32 {

class Win32Processes : public IProcesses {
  public:
    std::uint32_t ProcessIdOf(WinHandle w) override;
    std::unique_ptr<IProcessGroup> HoldStarted(std::uint32_t processId, WinHandle starter) override;
    bool Start(const Text& path) override;
};

}  // namespace oxm::win32
