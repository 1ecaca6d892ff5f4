#pragma once
// The mouse hook behind "right-click on a minimise button hides to the tray". It lives in this
// process only: nothing is loaded into other programs.
#include <cstdint>
#include <functional>

#include "platform/Types.h"

namespace oxm {

// Posted to the owner window when the right button went down and up over the minimise button
// of a top-level window; wParam is that window. Both clicks were swallowed.
inline constexpr std::uint32_t WM_MINIMIZEBUTTONTOTRAY = kWM_USER + 51;

// Posted to the owner window when the left button went down and up over the minimise button
// (lParam 1) or the close button (lParam 2) of a top-level window that a rule names; wParam is
// that window. Both clicks were swallowed.
inline constexpr std::uint32_t WM_RULEBUTTONCLICKED = kWM_USER + 52;

// Whether a rule acting when the window is minimised (1) or its close button clicked (2)
// names the window. Called on the hook's own thread: it may only read the window manager and
// the process list, never wait on another program.
using ClickRuleTest = std::function<bool(WinHandle window, std::uint32_t when)>;

class IMouseHook {
  public:
    virtual ~IMouseHook() = default;
    // Hooks afresh, so a hook the system has taken away (it removes hooks that answer too
    // slowly) comes back; requests go to `owner`. Right-clicks on minimise buttons are taken
    // when `rightClick`; left clicks on the minimise and close buttons of windows that
    // `clickRule` names are taken too, unless Shift is down on a close button.
    virtual void Install(WinHandle owner, bool rightClick = true, ClickRuleTest clickRule = {}) = 0;
    virtual void Uninstall() = 0;
};

}  // namespace oxm
