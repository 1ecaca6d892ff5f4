#pragma once
// The window finder: every window the tray menu lists, filtered as the user types, and what
// Enter and its variants do with the selected one. The window itself only shows the rows and
// hands over the keys.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace oxm {

struct FinderRow {
    WinHandle Handle = 0;
    Text Title;    // the menu's caption, on one line
    Text Program;  // the program file's name, without its folder; read when first needed
    bool Hidden = false;
    bool ProgramKnown = false;
    bool Gone = false;  // its window was found destroyed
    IconHandle Icon = 0;
    bool IconDeferred = false;
    Text Folded;  // title and program in lower case, what the typed words are looked for in
};

// What only the real window can do.
class FinderPeer {
  public:
    virtual ~FinderPeer() = default;
    // Makes the window when there is none (its edit box empty), and brings it to the front
    // with the focus in the edit box.
    virtual void ShowFinder() = 0;
    // Takes the window off the screen; it is destroyed.
    virtual void CloseFinder() = 0;
    // The rows or the selected one changed.
    virtual void RowsChanged() = 0;
    // The rows the list shows now; left as they come (every row) where there is no list.
    virtual void RowsOnScreen(int& first, int& count) {
        (void)first;
        (void)count;
    }
};

enum class FinderKey { Up, Down, PageUp, PageDown, Home, End, Enter, Escape };

class TFinderForm {
  public:
    static constexpr char16_t EditName[] = u"Find a window";
    static constexpr char16_t HiddenState[] = u"Hidden";

    FinderPeer* Peer = nullptr;

    // Lists the windows and shows the finder. Esc gives the focus back to `before`; hidden
    // windows' own tray icons belong to `iconOwner`. Opened again, it only comes to the front.
    void Open(WinHandle before, WinHandle iconOwner);
    bool IsOpen() const { return open_; }
    // The edit box's text, at every change.
    void SetQuery(const Text& typed);
    int Count() const { return static_cast<int>(shown_.size()); }
    const FinderRow& Row(int i) const { return rows_[static_cast<std::size_t>(shown_[i])]; }
    int Selected() const { return selected_; }
    void Select(int i);
    // The row's icon; a deferred one is asked for once, when the row is first drawn.
    IconHandle IconOf(int i);
    // The row's program file name, read when the row is first drawn or searched.
    const Text& ProgramOf(int i);
    // Reads every row's program name not read yet; the window does it once it is on screen.
    void FillPrograms();
    // A key pressed in the finder; false when it is not one of these (the edit box takes it).
    // pageRows: how many rows the list shows at once.
    bool KeyDown(FinderKey key, bool ctrl, bool shift, int pageRows);
    void DblClick(int i);
    // Another window took the focus: the finder closes and leaves the focus there.
    void FocusLost();

    // Line breaks, tabs and other control characters as blanks.
    static Text OneLine(Text t);
    // Whether every word (split at blanks) of the lower-cased query occurs in `folded`.
    static bool Matches(const Text& folded, const Text& foldedQuery);

  private:
    void Build();
    void Filter(WinHandle keep);
    void LearnProgram(FinderRow& r);
    // Drops the rows on screen and the selected one whose windows are gone (a row further down
    // is looked at once it comes into view); true when the selected one was among them.
    bool Prune();
    void Act(bool ctrl, bool shift);
    void Close();
    std::vector<FinderRow> rows_;
    std::vector<int> shown_;
    std::vector<std::pair<std::uint32_t, Text>> programs_;  // per process id, read once
    bool programsFilled_ = false;
    Text query_;
    int selected_ = -1;
    WinHandle before_ = 0, iconOwner_ = 0;
    bool open_ = false;
};

}  // namespace oxm
