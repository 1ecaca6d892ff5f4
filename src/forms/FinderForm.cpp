#include "forms/FinderForm.h"

#include <algorithm>
#include <utility>

#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "platform/Platform.h"

namespace oxm {

namespace {
Text Lower(const Text& t) {
    IKeyboardLayout* k = Sys().keyboard;
    return k ? k->LowerCase(t) : t;
}

bool IsBlank(char16_t c) { return c <= u' ' || c == 0xA0 || c == 0x3000; }

constexpr std::uint32_t kSW_RESTORE = 9;
}  // namespace

Text TFinderForm::OneLine(Text t) {
    for (char16_t& c : t)
        if (c < u' ' || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) c = u' ';
    return t;
}

bool TFinderForm::Matches(const Text& folded, const Text& foldedQuery) {
    std::size_t i = 0;
    while (i < foldedQuery.size()) {
        if (IsBlank(foldedQuery[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < foldedQuery.size() && !IsBlank(foldedQuery[end])) ++end;
        if (folded.find(foldedQuery.data() + i, 0, end - i) == Text::npos) return false;
        i = end;
    }
    return true;
}

void TFinderForm::Open(WinHandle before, WinHandle iconOwner) {
    if (!open_) {
        open_ = true;
        before_ = before;
        iconOwner_ = iconOwner;
        query_.clear();
        Build();
        Filter(0);
    }
    if (Peer) Peer->ShowFinder();
}

// Hidden windows first, the newest first, then the visible ones; each section in the order the
// tray menu shows it. A hidden record whose window is on screen again (its program showed it)
// lists that window with the visible ones.
void TFinderForm::Build() {
    RefreshVisibleWindows();
    rows_.clear();
    programs_.clear();
    programsFilled_ = false;
    auto& in = *Sys().inspector;
    // Program names are not read here: asking every window's process would hold up the first
    // paint. The rows drawn read theirs, and the rest come once the finder is on screen.
    auto add = [&](const TQvWindow& record, bool hidden) {
        const WinHandle w = record.Handle;
        if (hidden) {
            if (!in.IsWindow(w) || in.IsWindowVisible(w)) return;
            for (const FinderRow& r : rows_)
                if (r.Handle == w) return;
        }
        FinderRow row;
        row.Handle = w;
        row.Title = OneLine(record.Caption);
        row.Hidden = hidden;
        row.Icon = record.Icon;
        row.IconDeferred = record.IconDeferred;
        row.Folded = Lower(row.Title);
        rows_.push_back(std::move(row));
    };
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) add(HiddenWindows.Items(i), true);
    for (int i = VisibleWindows.Count() - 1; i >= 0; --i) add(VisibleWindows.Items(i), false);
}

// Most processes have several windows: their program file is read once per process.
void TFinderForm::LearnProgram(FinderRow& r) {
    if (r.ProgramKnown) return;
    r.ProgramKnown = true;
    const std::uint32_t pid = Sys().processes ? Sys().processes->ProcessIdOf(r.Handle) : 0;
    auto known = std::find_if(programs_.begin(), programs_.end(),
                              [pid](const auto& p) { return pid != 0 && p.first == pid; });
    if (known != programs_.end()) {
        r.Program = known->second;
    } else {
        r.Program = Sys().inspector->ProgramPath(r.Handle);
        r.Program.erase(0, r.Program.find_last_of(u"\\/") + 1);
        programs_.emplace_back(pid, r.Program);
    }
    r.Folded += Lower(u'\n' + r.Program);
}

const Text& TFinderForm::ProgramOf(int i) {
    static const Text none;
    if (i < 0 || i >= Count()) return none;
    FinderRow& r = rows_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(i)])];
    LearnProgram(r);
    return r.Program;
}

void TFinderForm::FillPrograms() {
    if (programsFilled_) return;
    programsFilled_ = true;
    for (FinderRow& r : rows_)
        if (!r.Gone) LearnProgram(r);
}

// The rows that match the query; the selection stays on `keep`'s row when it is among them,
// else it goes to the first.
void TFinderForm::Filter(WinHandle keep) {
    const Text query = Lower(query_);
    // The words may be in a program name not read yet.
    if (std::any_of(query.begin(), query.end(), [](char16_t c) { return !IsBlank(c); }))
        FillPrograms();
    shown_.clear();
    selected_ = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Gone || !Matches(rows_[i].Folded, query)) continue;
        if (keep != 0 && rows_[i].Handle == keep) selected_ = static_cast<int>(shown_.size());
        shown_.push_back(static_cast<int>(i));
    }
    if (selected_ < 0 && !shown_.empty()) selected_ = 0;
    if (Peer) Peer->RowsChanged();
}

// Only the rows in view are looked at: asking whether each of a thousand windows still exists
// would make every keystroke wait. A row dropped brings another into view, which is looked at in
// turn.
bool TFinderForm::Prune() {
    auto& in = *Sys().inspector;
    auto gone = [&in, this](int i) {
        FinderRow& r = rows_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(i)])];
        if (!r.Gone && !in.IsWindow(r.Handle)) r.Gone = true;
        return r.Gone;
    };
    bool selectedGone = false;
    for (;;) {
        int first = 0, count = Count();
        if (Peer) Peer->RowsOnScreen(first, count);
        first = std::clamp(first, 0, Count());
        const int end = first + std::clamp(count, 0, Count() - first);
        bool any = false;
        for (int i = first; i < end; ++i) any |= gone(i);
        if (selected_ >= 0 && gone(selected_)) selectedGone = any = true;
        if (!any) return selectedGone;
        // The selection stays on its row, or goes to the next one left.
        int kept = 0, selected = -1;
        for (int i = 0; i < Count(); ++i) {
            if (i == selected_) selected = kept;
            if (!rows_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(i)])].Gone)
                shown_[static_cast<std::size_t>(kept++)] = shown_[static_cast<std::size_t>(i)];
        }
        shown_.resize(static_cast<std::size_t>(kept));
        selected_ = selected < 0 || kept == 0 ? -1 : std::min(selected, kept - 1);
        if (Peer) Peer->RowsChanged();
    }
}

void TFinderForm::SetQuery(const Text& typed) {
    if (!open_) return;
    query_ = typed;
    Filter(0);
    Prune();
}

void TFinderForm::Select(int i) {
    if (i < 0 || i >= Count() || i == selected_) return;
    selected_ = i;
    if (Peer) Peer->RowsChanged();
}

IconHandle TFinderForm::IconOf(int i) {
    if (i < 0 || i >= Count()) return 0;
    FinderRow& r = rows_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(i)])];
    if (r.IconDeferred) {
        r.IconDeferred = false;
        r.Icon = QueryWindowIcon(r.Handle);
    }
    return r.Icon;
}

bool TFinderForm::KeyDown(FinderKey key, bool ctrl, bool shift, int pageRows) {
    if (!open_) return false;
    const int page = std::max(1, pageRows);
    int to = selected_;
    switch (key) {
        case FinderKey::Up:
            to -= 1;
            break;
        case FinderKey::Down:
            to += 1;
            break;
        case FinderKey::PageUp:
            to -= page;
            break;
        case FinderKey::PageDown:
            to += page;
            break;
        case FinderKey::Home:
            to = 0;
            break;
        case FinderKey::End:
            to = Count() - 1;
            break;
        case FinderKey::Escape: {
            const WinHandle back = before_;
            Close();
            auto& in = *Sys().inspector;
            if (back != 0 && in.IsWindow(back) && in.IsWindowVisible(back))
                Sys().foreground->SetForegroundWindow(back);
            return true;
        }
        case FinderKey::Enter:
            Act(ctrl, shift);
            return true;
    }
    if (Count() > 0) Select(std::clamp(to, 0, Count() - 1));
    Prune();
    return true;
}

void TFinderForm::DblClick(int i) {
    if (!open_ || i < 0 || i >= Count()) return;
    Select(i);
    Act(false, false);
}

void TFinderForm::FocusLost() {
    if (open_) Close();
}

// A window gone since the list was made is never acted on, nor one that took its row.
void TFinderForm::Act(bool ctrl, bool shift) {
    if (Prune() || selected_ < 0) return;
    const FinderRow row = Row(selected_);
    auto& sys = Sys();
    if (!ctrl && !shift) {
        // Closed first: once the window is in front the finder would lose the focus to it.
        Close();
        if (row.Hidden) {
            RestoreWindowFromTray(row.Handle, iconOwner_);
            ForgetHiddenWindow(row.Handle);
        } else if (WindowPlacement wp; sys.placer->GetWindowPlacement(row.Handle, wp) &&
                                       wp.showCmd == SW_SHOWMINIMIZED_) {
            sys.placer->ShowWindowAsync(row.Handle, kSW_RESTORE);
        }
        sys.foreground->SetForegroundWindow(sys.inspector->GetLastActivePopup(row.Handle));
        return;
    }
    if (row.Hidden) return;
    if (shift)
        HideWindowToTray(row.Handle, iconOwner_);
    else
        HideWindow(row.Handle, true);
    if (!open_) return;  // a notice about a refused window took the focus
    Build();
    Filter(0);
}

void TFinderForm::Close() {
    open_ = false;
    rows_ = {};
    shown_ = {};
    query_ = {};
    selected_ = -1;
    if (Peer) Peer->CloseFinder();
}

}  // namespace oxm
