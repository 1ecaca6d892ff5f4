#pragma once
// The low-level mouse hook that takes right-clicks on minimise buttons, and the left clicks on
// caption buttons that rules act on, on a hook thread of its own.
#include <windows.h>

#include <atomic>
#include <optional>

#include "platform/CaptionButtons.h"
#include "platform/MouseHook.h"
#include "platform/win32/HookThread.h"

namespace oxm::win32 {

class Win32MouseHook : public IMouseHook {
  public:
    Win32MouseHook() = default;
    ~Win32MouseHook() override;
    Win32MouseHook(const Win32MouseHook&) = delete;
    Win32MouseHook& operator=(const Win32MouseHook&) = delete;

    void Install(WinHandle owner, bool rightClick = true, ClickRuleTest clickRule = {}) override;
    void Uninstall() override;
    bool Installed() const { return hook_.Hooked(); }

    // Since the last Install: the longest time one call of the procedure took, and how many
    // events it saw and swallowed.
    double LongestMicroseconds() const;
    double TotalMicroseconds() const;
    unsigned Seen() const { return seen_.load(); }
    unsigned Swallowed() const { return swallowed_.load(); }

  private:
    // Nothing in them throws; were it to, the terminate handler would report it: an exception
    // has no handler to reach on the hook thread.
    static bool OnEvent(void* self, WPARAM message, LPARAM info) noexcept;
    bool OnMouse(WPARAM message, const MSLLHOOKSTRUCT& info) noexcept;

    HWND owner_ = nullptr;
    HookThread hook_;
    // Set before the hook thread starts, read only by it.
    bool rightClick_ = true;
    ClickRuleTest clickRule_;
    // The window whose minimise button took the last right-button press, and the window and
    // button that took the last left-button press; hook thread only.
    HWND pressed_ = nullptr;
    HWND leftPressed_ = nullptr;
    CaptionPart leftPart_ = kTitleBar;
    std::atomic<long long> longestTicks_{0};
    std::atomic<long long> totalTicks_{0};
    std::atomic<unsigned> seen_{0};
    std::atomic<unsigned> swallowed_{0};
};

// What the window manager says about a window's caption; nothing for a window that is gone.
// Sends nothing to the window.
std::optional<CaptionInfo> ReadCaption(HWND window);
// The top-level window whose minimise button is at the screen point, when that window passes
// the listing rules that the window manager alone can answer (shown, unowned, titled); null
// otherwise. Sends nothing to any window.
HWND MinimizeButtonUnder(POINT pt);
// The same for the minimise or close button, and which of them is under the point.
HWND CaptionButtonUnder(POINT pt, CaptionPart& part);

}  // namespace oxm::win32
