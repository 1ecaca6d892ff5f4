#pragma once
// Notification icons, global hotkeys, the shell and the single-instance mutex on Win32.
#include "platform/Services.h"

namespace oxm::win32 {

class Win32NotifyIcons : public INotifyIcons {
  public:
    bool Add(const NotifyIconRecord& r) override;
    bool Modify(const NotifyIconRecord& r) override;
    bool Delete(const NotifyIconRecord& r) override;
};

class Win32Hotkeys : public IHotkeys {
  public:
    std::uint16_t AddGlobalAtom(const Text& name) override;
    bool RegisterHotKey(WinHandle w, int id, std::uint32_t modifiers, std::uint32_t vk) override;
    bool UnregisterHotKey(WinHandle w, int id) override;
};

class Win32Shell : public IShell {
  public:
    std::intptr_t Execute(WinHandle owner, const Text& verb, const Text& file, const Text& params,
                          const Text& dir, int show) override;
};

class Win32SingleInstance : public ISingleInstance {
  public:
    // The mutex handles are never closed: the mutex must exist for as long as the process runs.
    bool CreateMutexAlreadyExists(const Text& name) override;
};

}  // namespace oxm::win32
