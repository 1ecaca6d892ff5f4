#pragma once
// Notification icons, hotkeys, the shell, the single-instance mutex.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

inline constexpr std::uint32_t kNIF_MESSAGE = 1;
inline constexpr std::uint32_t kNIF_ICON = 2;
inline constexpr std::uint32_t kNIF_TIP = 4;
inline constexpr std::uint32_t kNIF_INFO = 0x10;
inline constexpr std::uint32_t kNIIF_WARNING = 2;

// NOTIFYICONDATAW as far as its version-2 layout goes (up to dwInfoFlags); the platform layer
// gives the size of that layout.
struct NotifyIconRecord {
    WinHandle owner = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t callbackMessage = 0;
    IconHandle icon = 0;
    Text tip;  // at most 127 code units; the layer adds the terminating null
    // A balloon (with kNIF_INFO): at most 255 and 63 code units, cut by the layer.
    Text info;
    Text infoTitle;
    std::uint32_t infoFlags = 0;
};

class INotifyIcons {
  public:
    virtual ~INotifyIcons() = default;
    virtual bool Add(const NotifyIconRecord& r) = 0;     // NIM_ADD
    virtual bool Modify(const NotifyIconRecord& r) = 0;  // NIM_MODIFY
    virtual bool Delete(const NotifyIconRecord& r) = 0;  // NIM_DELETE: owner, id
};

class IHotkeys {
  public:
    virtual ~IHotkeys() = default;
    // GlobalAddAtomW: the same atom for the same name while the atom exists.
    virtual std::uint16_t AddGlobalAtom(const Text& name) = 0;
    virtual bool RegisterHotKey(WinHandle w, int id, std::uint32_t modifiers, std::uint32_t vk) = 0;
    virtual bool UnregisterHotKey(WinHandle w, int id) = 0;
};

class IShell {
  public:
    virtual ~IShell() = default;
    // ShellExecuteW(owner, verb, file, params, dir, show); the result is the platform's.
    virtual std::intptr_t Execute(WinHandle owner, const Text& verb, const Text& file,
                                  const Text& params, const Text& dir, int show) = 0;
};

class ISingleInstance {
  public:
    virtual ~ISingleInstance() = default;
    // CreateMutexW(no attributes, not owned, name); true when GetLastError() right after it
    // says ERROR_ALREADY_EXISTS. The handle stays open for the life of the process.
    virtual bool CreateMutexAlreadyExists(const Text& name) = 0;
};

}  // namespace oxm
