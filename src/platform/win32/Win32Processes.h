#pragma once
// Processes of windows, and their parents, from the toolhelp snapshot.
#include "platform/Processes.h"

namespace oxm::win32 {

class Win32Processes : public IProcesses {
  public:
    std::uint32_t ProcessIdOf(WinHandle w) override;
    // One snapshot of all processes per question: asked only while a started program is
    // watched, and only about eligible windows of processes not known yet.
    std::uint32_t ParentProcessId(std::uint32_t processId) override;
    bool Start(const Text& path) override;
};

}  // namespace oxm::win32
