#pragma once
// The per-window notification icons this program has added and not yet removed. A new
// taskbar (the shell restarted) knows none of them, so they are added again from here; the
// exit command removes them all, so none is left behind pointing at a window nobody restores.
#include <cstdint>
#include <vector>

#include "platform/Services.h"

namespace oxm {

// The callback message of the per-window notification icons.
inline constexpr std::uint32_t WM_WINDOWTRAYICON = kWM_USER + 50;

// Hides the window (remembered) and gives it an icon of its own, owned by owner.
void HideWindowToTray(WinHandle window, WinHandle owner);
void RestoreWindowFromTray(WinHandle window, WinHandle owner);

// What the main form's WM_WINDOWTRAYICON handler does with a notification.
void HandleWindowTrayIcon(WinHandle owner, std::uint64_t wParam, std::int64_t lParam);

// After an add: an icon that was added is kept as added; one that was refused is kept only
// when none is known for that owner and id (the shell may not be there yet), so the icon
// already shown keeps its tip and image.
void RememberWindowTrayIcon(const NotifyIconRecord& record, bool added);
void ForgetWindowTrayIcon(WinHandle owner, std::uint32_t id);
// On "TaskbarCreated": each known icon is added again, same id, tip and image.
void AddWindowTrayIconsAgain();
// Removes every known icon from the notification area and forgets them.
void RemoveAllWindowTrayIcons();
const std::vector<NotifyIconRecord>& WindowTrayIcons();

}  // namespace oxm
