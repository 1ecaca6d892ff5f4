#pragma once
// A mark the program leaves on each window it hides, naming the instance that hid it. The
// mark lives on the window itself, so it goes when the window goes and nothing is stored
// elsewhere; a later instance reads it to take back windows whose hider ended without
// showing them (a crash, a kill, a cancelled log-off).
#include <optional>

#include "platform/Types.h"

namespace oxm {

// One run of the program: its process id and that process's start time, so a process id
// that the system has handed to another program since is not mistaken for the hider.
struct InstanceId {
    std::uint32_t processId = 0;
    std::uint64_t startTime = 0;  // creation time as the system reports it (FILETIME ticks)
    friend bool operator==(const InstanceId&, const InstanceId&) = default;
};

class IWindowTags {
  public:
    virtual ~IWindowTags() = default;
    // This process.
    virtual InstanceId Self() = 0;
    // Whether that run of the program still runs. When it cannot be told (the process is
    // there but closed to us) the answer is true: leave its windows alone.
    virtual bool IsRunning(const InstanceId& id) = 0;
    // False when the window refuses the mark (a window of a program with higher rights) or
    // no longer exists.
    virtual bool SetTag(WinHandle w, const InstanceId& id) = 0;
    virtual std::optional<InstanceId> GetTag(WinHandle w) = 0;
    // Removes the order below too.
    virtual void RemoveTag(WinHandle w) = 0;
    // Where a marked window stands in the order of hiding (a later hide has a larger number),
    // kept beside the mark; 0 when it has none.
    virtual bool SetHideOrder(WinHandle w, std::uint32_t order) = 0;
    virtual std::uint32_t HideOrder(WinHandle w) = 0;
};

}  // namespace oxm
