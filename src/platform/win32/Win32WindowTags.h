#pragma once
// Window marks as window properties, and instances as (process id, creation time).
#include "platform/WindowTags.h"

namespace oxm::win32 {

class Win32WindowTags : public IWindowTags {
  public:
    InstanceId Self() override;
    bool IsRunning(const InstanceId& id) override;
    bool SetTag(WinHandle w, const InstanceId& id) override;
    std::optional<InstanceId> GetTag(WinHandle w) override;
    void RemoveTag(WinHandle w) override;
    bool SetHideOrder(WinHandle w, std::uint32_t order) override;
    std::uint32_t HideOrder(WinHandle w) override;

  private:
    std::optional<InstanceId> self_;
};

}  // namespace oxm::win32
