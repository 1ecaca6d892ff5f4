/*
 * Keeps one process-wide list of the per-window notification icons, each found by owner and id,
 * where the id is the hidden window's handle. HideWindowToTray hides a window through the hiding
 * engine and, only when HiddenWindows then holds it, adds an icon and records it. A left
 * double-click or right-button release on that icon comes in through HandleWindowTrayIcon and
 * restores the window, deletes the icon and forgets it. The list is what AddWindowTrayIconsAgain
 * re-adds and RemoveAllWindowTrayIcons clears.
 */
#include "engine/WindowTrayIcons.h"

#include <algorithm>

#include "engine/HidingEngine.h"
#include "platform/Platform.h"

namespace oxm {

namespace {
// Tips are cut to this many code units before an add.
constexpr std::size_t kTipLength = 127;

// A function-local static, so the list is built on first use.
std::vector<NotifyIconRecord>& Icons() {
    static std::vector<NotifyIconRecord> icons;
    return icons;
}

// Linear search on both owner and id; gives Icons().end() when nothing matches.
auto Find(WinHandle owner, std::uint32_t id) {
    return std::find_if(Icons().begin(), Icons().end(),
                        [&](const NotifyIconRecord& r) { return r.owner == owner && r.id == id; });
}
}  // namespace

void RememberWindowTrayIcon(const NotifyIconRecord& record, bool added) {
    auto it = Find(record.owner, record.id);
    if (it == Icons().end())
        Icons().push_back(record);
    else if (added)
        *it = record;
}

void ForgetWindowTrayIcon(WinHandle owner, std::uint32_t id) {
    auto it = Find(owner, id);
    if (it != Icons().end()) Icons().erase(it);
}

void AddWindowTrayIconsAgain() {
    for (const NotifyIconRecord& r : Icons()) Sys().notifyIcons->Add(r);
}

void RemoveAllWindowTrayIcons() {
    // Taken out first: the list is empty whatever a removal does.
    std::vector<NotifyIconRecord> icons;
    icons.swap(Icons());
    for (const NotifyIconRecord& r : icons) {
        // Only owner and id are filled in: they name the icon to delete, and the other fields stay
        // at their defaults.
        NotifyIconRecord d;
        d.owner = r.owner;
        d.id = r.id;
        Sys().notifyIcons->Delete(d);
    }
}

const std::vector<NotifyIconRecord>& WindowTrayIcons() { return Icons(); }

void HideWindowToTray(WinHandle window, WinHandle owner) {
    HideWindow(window, true);
    // Only a window held hidden gets an icon: one left on screen (not one that may be hidden,
    // or refusing) would have an icon that brings nothing back.
    bool held = false;
    for (int i = 0; i < HiddenWindows.Count() && !held; ++i)
        held = HiddenWindows.Items(i).Handle == window;
    if (!held) return;
    Text title = Sys().inspector->WindowText(window);
    NotifyIconRecord r;
    r.owner = owner;
    // The window handle doubles as the icon id, which is how HandleWindowTrayIcon gets the window
    // back from wParam.
    r.id = window;
    r.flags = kNIF_MESSAGE | kNIF_ICON | kNIF_TIP;
    r.icon = QueryWindowIcon(window);
    r.callbackMessage = WM_WINDOWTRAYICON;
    r.tip = title.substr(0, kTipLength);
    // The add's answer decides whether a record already known for this owner and id is
    // overwritten.
    RememberWindowTrayIcon(r, Sys().notifyIcons->Add(r));
}

void RestoreWindowFromTray(WinHandle window, WinHandle owner) {
    ShowHiddenWindow(window, true);
    NotifyIconRecord r;
    r.owner = owner;
    r.id = window;
    // The icon is deleted and forgotten once the show has been asked for.
    Sys().notifyIcons->Delete(r);
    ForgetWindowTrayIcon(owner, window);
}

void HandleWindowTrayIcon(WinHandle owner, std::uint64_t wParam, std::int64_t lParam) {
    // lParam carries the mouse message and wParam the icon id, which is the window handle; every
    // other message is ignored.
    if (lParam == kWM_LBUTTONDBLCLK || lParam == kWM_RBUTTONUP)
        RestoreWindowFromTray(static_cast<WinHandle>(wParam), owner);
}

}  // namespace oxm
