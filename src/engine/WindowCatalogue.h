#pragma once
// Which windows may be hidden (the listing rules), the records and catalogues of visible and
// hidden windows, and each window's icon. Hiding and showing are in HidingEngine.h.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"

namespace oxm {

// Captions of records are cut to this many code units.
inline constexpr std::size_t kCaptionLength = 35;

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
    // Of a hidden window: the windows it owns that were hidden with it (its dialogs, and
    // theirs), front first, and the one of the group that was active, 0 when not known.
    std::vector<WinHandle> Owned;
    WinHandle Active = 0;
};

// An ordered list that owns its records; the same handle may occur more than once.
class TWindowsList {
  public:
    void Add(std::unique_ptr<TQvWindow> record);
    void Insert(int index, std::unique_ptr<TQvWindow> record);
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
// The settings window, which is never listed either: the program hides it itself, and a record
// of it would list it as visible and hidden at once.
void SetSettingsWindow(WinHandle w);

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

}  // namespace oxm
