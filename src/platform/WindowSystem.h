#pragma once
// The window-system operations the program's logic needs, one small interface per concern.
#include <functional>
#include <optional>
#include <vector>

#include "platform/Types.h"

namespace oxm {

// Reading facts about a top-level window. Nothing here may wait without bound on another
// program: a window whose thread does not answer reads as having no icon.
class IWindowInspector {
  public:
    virtual ~IWindowInspector() = default;
    virtual bool IsWindow(WinHandle w) = 0;
    // For a top-level window: its WS_VISIBLE style bit, which is what IsWindowVisible answers
    // for it (its parent, the desktop, is always shown). False for a window that is gone.
    virtual bool IsWindowVisible(WinHandle w) = 0;
    // GetWindow(GW_OWNER): the owner window, 0 when none.
    virtual WinHandle GetOwner(WinHandle w) = 0;
    // The end of the owner chain (GW_OWNER in turn), the window itself when it has no owner; 0
    // for a window that is gone. Unlike GetAncestor(GA_ROOTOWNER), it also climbs from owned
    // windows without the WS_POPUP style.
    virtual WinHandle GetRootOwner(WinHandle w) = 0;
    // GetLastActivePopup: of the window and the windows it owns, the one active last; the
    // window itself when none of its owned windows was.
    virtual WinHandle GetLastActivePopup(WinHandle w) = 0;
    // Title and class name as read into a 256-character buffer with maximum count 255.
    virtual Text WindowText(WinHandle w) = 0;
    virtual Text ClassNameOf(WinHandle w) = 0;
    // The title however long, read as WindowText reads it (cut only past a million units).
    virtual Text WholeWindowText(WinHandle w) = 0;
    // WM_GETICON with the given kind (ICON_SMALL2 = 2, ICON_SMALL = 0, ICON_BIG = 1), bounded:
    // `answered` is false when the window's thread did not answer in time.
    virtual IconHandle QueryIconMessage(WinHandle w, int kind, bool& answered) = 0;
    // GetClassLongPtrW(GCLP_HICONSM) when small, else GCLP_HICON.
    virtual IconHandle GetClassIcon(WinHandle w, bool small) = 0;
    // True when the window's thread does not answer a message within a short bound.
    virtual bool IsHung(WinHandle w) = 0;
    // DwmGetWindowAttribute(DWMWA_CLOAKED) answered non-zero: the desktop window manager keeps
    // the window off screen although it reports visible. A failed call reads as not cloaked.
    virtual bool IsCloaked(WinHandle w) = 0;
    // FindWindowExW(w, nullptr, className, nullptr): the first child of that class, or 0.
    virtual WinHandle FindChildWindow(WinHandle w, const Text& className) = 0;
    // The full path of the program file of the process that owns the window; empty when that
    // process cannot be opened (one with higher rights) or the window is gone.
    virtual Text ProgramPath(WinHandle w) = 0;
    // The mandatory integrity level (the label's RID, 0x2000 medium, 0x3000 high) of the process
    // that owns the window, or of this process; nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> IntegrityLevel(WinHandle w) = 0;
    virtual std::optional<std::uint32_t> OwnIntegrityLevel() = 0;
};

// Icons of program files, owned by whoever loads them.
class IFileIcons {
  public:
    virtual ~IFileIcons() = default;
    // The shell's small icon of the file (ExtractIconExW), a new icon the caller must destroy;
    // 0 when the file has none.
    virtual IconHandle LoadSmallIcon(const Text& path) = 0;
    virtual void DestroyIcon(IconHandle icon) = 0;
};

// What SetWindowPlacement did. Refused: the window belongs to a program with higher rights,
// which does not take window changes from this one (access denied).
enum class Placed { Done, Failed, Refused };

// Moving a window between shown and hidden.
class IWindowPlacer {
  public:
    virtual ~IWindowPlacer() = default;
    virtual bool GetWindowPlacement(WinHandle w, WindowPlacement& wp) = 0;
    virtual Placed SetWindowPlacement(WinHandle w, const WindowPlacement& wp) = 0;
    // ShowWindowAsync: posts the show command to the window's own thread and returns at once.
    virtual bool ShowWindowAsync(WinHandle w, std::uint32_t showCmd) = 0;
};

class IWindowEnumerator {
  public:
    virtual ~IWindowEnumerator() = default;
    // Calls back once per top-level window, in z-order, until the callback answers false.
    virtual void EnumWindows(const std::function<bool(WinHandle)>& callback) = 0;
    // Every top-level window owned by the given one, directly or through another owned
    // window, shown or not, in z-order (front first).
    virtual std::vector<WinHandle> OwnedWindows(WinHandle owner) = 0;
    // FindWindowW(className, nullptr).
    virtual WinHandle FindByClass(const Text& className) = 0;
    // Every top-level window of that class, shown or not, in z-order (FindWindowExW in turn).
    virtual std::vector<WinHandle> FindAllByClass(const Text& className) = 0;
};

class IForeground {
  public:
    virtual ~IForeground() = default;
    virtual WinHandle GetForegroundWindow() = 0;
    // Allowed only while this program holds the foreground itself, as it does while its menu
    // is open.
    virtual bool SetForegroundWindow(WinHandle w) = 0;
};

class IWorkArea {
  public:
    virtual ~IWorkArea() = default;
    // SystemParametersInfoW(SPI_GETWORKAREA): the primary screen's work area.
    virtual Rect GetWorkArea() = 0;
};

}  // namespace oxm
