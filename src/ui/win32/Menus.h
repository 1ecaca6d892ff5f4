#pragma once
// Pop-up menus and menu bars built from component menus, and the images of their items.
#include <windows.h>

#include <string>

#include "platform/win32/Handles.h"
#include "ui/Components.h"

namespace oxm::ui::win32 {

class Win32Application;

// Tracks pop-up menus for their owner window and draws their item images.
class Win32Menu : public MenuPeer {
  public:
    explicit Win32Menu(Win32Application& app) : app_(app) {}
    int Track(TPopupMenu& menu, int x, int y) override;
    // WM_MEASUREITEM / WM_DRAWITEM for menu images; true when handled.
    bool Measure(MEASUREITEMSTRUCT* mis);
    bool Draw(DRAWITEMSTRUCT* dis);
    // WM_ENTERIDLE: the open menu is on screen. Images drawn from an earlier opening are
    // checked from a moment later, one per timer tick (WM_TIMER kImageCheckTimer:
    // CheckNextImage): the first paint never waits for a message to another program, and
    // input to the open menu is taken between two checks.
    static constexpr UINT_PTR kImageCheckTimer = 0x4F4D;
    void Idle(WPARAM source);
    void CheckNextImage();
    // The menu handle while one is open (for tests and tools).
    HMENU Current() const { return current_; }

  private:
    static constexpr UINT kImageCheckDelayMs = 100;
    Win32Application& app_;
    bool checking_ = false;
    TPopupMenu* menu_ = nullptr;
    HMENU current_ = nullptr;
};

// A caption as a menu shows it literally: an ampersand is doubled, so it is not an accelerator.
std::wstring LiteralMenuText(const Text& caption);

// Builds menu handles from component items; ids are the items' Command, else firstId +
// depth-first position. Empty when the system gives no menu.
oxm::win32::UniqueHmenu BuildMenu(TMenuItem& root, bool popup, UINT firstId, bool withImages);

}  // namespace oxm::ui::win32
