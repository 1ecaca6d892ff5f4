#pragma once
// The mouse hook behind "right-click on a minimise button hides to the tray". It lives in this
// process only: nothing is loaded into other programs.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

// Posted to the owner window when the right button went down and up over the minimise button
// of a top-level window; wParam is that window. Both clicks were swallowed.
inline constexpr std::uint32_t WM_MINIMIZEBUTTONTOTRAY = kWM_USER + 51;

class IMouseHook {
  public:
    virtual ~IMouseHook() = default;
    // Hooks afresh, so a hook the system has taken away (it removes hooks that answer too
    // slowly) comes back; requests go to `owner` as WM_MINIMIZEBUTTONTOTRAY.
    virtual void Install(WinHandle owner) = 0;
    virtual void Uninstall() = 0;
};

}  // namespace oxm
