#pragma once
// Which windows may be hidden, the catalogues of visible and hidden windows, hiding and
// showing through the window placement, and per-window notification icons.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Types.h"

namespace oxm {

// The callback message of the per-window notification icons.
inline constexpr std::uint32_t WM_WINDOWTRAYICON = kWM_USER + 50;

// One window that may be hidden. The icon is borrowed from the window, its class or the
// program icons below, and is never destroyed here.
class TQvWindow {
public:
    WinHandle Handle = 0;
    Text Caption;
    IconHandle Icon = 0;
    // The icon was not asked for yet: a snapshot for the tray menu, which asks for it
    // (QueryWindowIcon) the first time it draws the window's item.
    bool IconDeferred = false;
};

// An ordered list that owns its records; the same handle may occur more than once.
class TWindowsList {
public:
    void Add(std::unique_ptr<TQvWindow> record);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TQvWindow& Items(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    void Remove(const TQvWindow* record);
    // Removes the last record with this handle, if any.
    void RemoveByHandle(WinHandle handle);

private:
    std::vector<std::unique_ptr<TQvWindow>> items_;
};

extern TWindowsList VisibleWindows;
extern TWindowsList HiddenWindows;

// The program's own hidden application window, which is never offered for hiding.
void SetApplicationWindow(WinHandle w);
WinHandle ApplicationWindow();

std::unique_ptr<TQvWindow> BuildWindowRecord(WinHandle window);
// The window's own icons first, then the small icon of its program's file.
IconHandle QueryWindowIcon(WinHandle window);
// Records of VisibleWindows come with their icons deferred.
// BuildWindowRecord's rules alone: the window is not asked for its icon.
bool PassesListingRules(WinHandle window);
void RefreshVisibleWindows();

// The program-file icons, one per program path, loaded on first need and kept for the life
// of the process; records borrow them. Freed once, at the end.
IconHandle ProgramIcon(const Text& programPath);
void FreeProgramIcons();

// Told, once per window, when a window cannot be hidden because its program runs with higher
// rights than this one; the argument is the window's title. Setting it starts a new count.
void SetHideRefusedNotice(std::function<void(const Text& title)> notice);

void HideWindow(WinHandle window, bool remember);
void ShowHiddenWindow(WinHandle window, bool forget);
void HideAllVisibleWindows();
void RestoreAllHiddenWindows();
void SetShellWindowShown(bool shown, const Text& className);

// Hidden windows carry a mark naming this instance while they are in HiddenWindows. The exit
// command that leaves them hidden on purpose clears the marks, so no later start takes them.
void LeaveHiddenWindowsHidden();
// At start: every window marked by an instance that no longer runs becomes a record of
// HiddenWindows (caption and icon read now; an untitled one is named after its program) and
// is marked as this instance's, whatever the listing rules say of it now. Windows of a running
// instance are left alone.
void AdoptOrphanedHiddenWindows();

void HideWindowToTray(WinHandle window, WinHandle owner);
void RestoreWindowFromTray(WinHandle window, WinHandle owner);

// What the main form's WM_WINDOWTRAYICON handler does with a notification.
void HandleWindowTrayIcon(WinHandle owner, std::uint64_t wParam, std::int64_t lParam);

}  // namespace oxm

namespace oxm {
struct TVirtualKeyModifiers {
    std::uint16_t VirtualKey = 0;
    std::uint32_t Modifiers = 0;  // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
};
// A shortcut code as RegisterHotKey wants it.
TVirtualKeyModifiers ShortCutToModifiers(std::uint16_t code);
}  // namespace oxm
