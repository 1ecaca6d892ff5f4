/*
 * Builds every fake as a member and installs them as the platform: the constructor points each
 * Platform slot at a member, and FakeDesktop alone fills the inspector, placer, enumerator,
 * foreground, work area, file icon and process slots. The window tags hold a reference to the
 * desktop, so their marks follow its windows.
 */
#pragma once
// Every fake in one place, installed as the platform for the lifetime of the object.
#include "fakes/FakeDesktop.h"
#include "fakes/FakeServices.h"
#include "fakes/FakeWindowTags.h"
#include "platform/Platform.h"

namespace oxm::fake {

struct FakePlatform {
    FakeDesktop desktop;
    FakeRegistry registry;
    FakeKeyboard keyboard;
    FakeNotifyIcons notifyIcons;
    FakeHotkeys hotkeys;
    FakeShell shell;
    FakeSingleInstance singleInstance;
    FakeMouseHook mouseHook;
    FakeWinEvents winEvents;
    FakeWindowTags windowTags{desktop};

    FakePlatform() { Install(); }
    // Installs a default Platform so that the platform no longer points at the members being
    // destroyed.
    ~FakePlatform() { SetPlatform(Platform{}); }
    // Copies are refused because the installed platform points at this object's own members.
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    void Install() {
        Platform p;
        p.inspector = &desktop;
        p.placer = &desktop;
        p.enumerator = &desktop;
        p.foreground = &desktop;
        p.workArea = &desktop;
        p.notifyIcons = &notifyIcons;
        p.hotkeys = &hotkeys;
        p.shell = &shell;
        p.singleInstance = &singleInstance;
        p.registry = &registry;
        p.keyboard = &keyboard;
        p.windowTags = &windowTags;
        p.fileIcons = &desktop;
        p.mouseHook = &mouseHook;
        p.winEvents = &winEvents;
        p.processes = &desktop;
        SetPlatform(p);
    }
};

}  // namespace oxm::fake
