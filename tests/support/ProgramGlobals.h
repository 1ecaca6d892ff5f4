#pragma once
// The one place that puts the program's globals back to their start state: the hotkey table,
// both window lists, the program icons, the per-window tray icons, the application window and
// object, and the program's path. Tests call it before and after they use any of them.
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "settings/AutoStart.h"
#include "settings/HotKeyTable.h"
#include "ui/Application.h"

namespace oxm::test {

inline void ResetProgramGlobals() {
    for (aHotKey& row : HotKeys) {
        row.KeyModifiers = 0;
        row.VirtualKey = 0;
        row.HotKeyId = 0;
    }
    VisibleWindows.Clear();
    HiddenWindows.Clear();
    FreeProgramIcons();
    RemoveAllWindowTrayIcons();
    SetApplicationWindow(0);
    SetSettingsWindow(0);
    SetProgramPath({});
    auto& app = ui::Application();
    app.Peer = nullptr;
    app.MainFormOnTaskBar = false;
    app.ShowMainForm = true;
    app.Title.clear();
}

}  // namespace oxm::test
