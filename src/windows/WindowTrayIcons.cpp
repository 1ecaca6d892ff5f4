/*
 * Remembers the per-window notification icons, one record per owner and id, in a list local to a
 * function, so they can all be added again or deleted together.
 */
#include "windows/WindowTrayIcons.h"

#include <algorithm>

#include "platform/Platform.h"

namespace oxm {

namespace {
std::vector<NotifyIconRecord>& Icons() {
    static std::vector<NotifyIconRecord> icons;
    return icons;
}

auto Find(WinHandle owner, std::uint32_t id) {
    return std::find_if(Icons().begin(), Icons().end(),
                        [&](const NotifyIconRecord& r) { return r.owner == owner && r.id == id; });
}
}  // namespace

// A new owner and id are kept even when the add failed, so AddWindowTrayIconsAgain tries them
// again; an existing record is replaced only after a successful add.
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
        NotifyIconRecord d;
        d.owner = r.owner;
        d.id = r.id;
        Sys().notifyIcons->Delete(d);
    }
}

const std::vector<NotifyIconRecord>& WindowTrayIcons() { return Icons(); }

}  // namespace oxm
