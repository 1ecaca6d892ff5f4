#pragma once
// The real platform: one instance of each Win32 service, handed out as an oxm::Platform.
#include "platform/Platform.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32WindowTags.h"
#include "platform/win32/Win32WindowSystem.h"

namespace oxm::win32 {

class Win32PlatformServices {
  public:
    Win32PlatformServices() = default;
    Win32PlatformServices(const Win32PlatformServices&) = delete;
    Win32PlatformServices& operator=(const Win32PlatformServices&) = delete;

    // The registry and the keyboard layout live elsewhere; they are borrowed, not owned.
    void SetRegistry(IRegistry* registry) { registry_ = registry; }
    void SetKeyboard(IKeyboardLayout* keyboard) { keyboard_ = keyboard; }

    // Pointers into this object: it must outlive every use of the result.
    Platform MakePlatform();
    Win32WindowSystem& Windows() { return windows_; }

  private:
    Win32WindowSystem windows_;
    Win32NotifyIcons notifyIcons_;
    Win32Hotkeys hotkeys_;
    Win32Shell shell_;
    Win32SingleInstance singleInstance_;
    Win32WindowTags windowTags_;
    IRegistry* registry_ = nullptr;
    IKeyboardLayout* keyboard_ = nullptr;
};

}  // namespace oxm::win32
