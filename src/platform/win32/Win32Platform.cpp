#include "platform/win32/Win32Platform.h"

namespace oxm::win32 {

// Fills a Platform with pointers into this object: the window system serves six roles, and the
// registry and keyboard pass through as borrowed.
Platform Win32PlatformServices::MakePlatform() {
    Platform p;
    p.inspector = &windows_;
    p.placer = &windows_;
    p.enumerator = &windows_;
    p.foreground = &windows_;
    p.workArea = &windows_;
    p.notifyIcons = &notifyIcons_;
    p.hotkeys = &hotkeys_;
    p.shell = &shell_;
    p.singleInstance = &singleInstance_;
    p.registry = registry_;
    p.keyboard = keyboard_;
    p.windowTags = &windowTags_;
    p.fileIcons = &windows_;
    return p;
}

}  // namespace oxm::win32
