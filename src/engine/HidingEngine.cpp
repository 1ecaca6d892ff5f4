#include "engine/HidingEngine.h"

#include <algorithm>
#include <vector>

#include "engine/WindowMarks.h"
#include "platform/Platform.h"
#include "platform/Services.h"

namespace oxm {

namespace {
// Writes a show command through the placement, so position, size and minimised or maximised
// state are written back as read. A window whose thread does not answer would hold us until
// it does, so it gets the same command posted instead.
Placed SetShowCommand(WinHandle window, std::uint32_t showCmd) {
    auto& sys = Sys();
    if (sys.inspector->IsHung(window)) {
        sys.placer->ShowWindowAsync(window, showCmd);
        return Placed::Done;
    }
    WindowPlacement wp;
    sys.placer->GetWindowPlacement(window, wp);
    wp.showCmd = showCmd;
    return sys.placer->SetWindowPlacement(window, wp);
}

constexpr std::uint32_t kSW_SHOW = 5;
constexpr std::uint32_t kSW_SHOWNA = 8;

std::function<void(const Text&)> g_hideRefusedNotice;
std::vector<WinHandle> g_toldRefused;

// Compared only when both levels can be read; otherwise the hide goes ahead as it always did.
bool RunsWithHigherRights(WinHandle window) {
    auto& in = *Sys().inspector;
    const auto theirs = in.IntegrityLevel(window);
    if (!theirs) return false;
    const auto ours = in.OwnIntegrityLevel();
    return ours && *theirs > *ours;
}

void TellHideRefused(WinHandle window) {
    if (std::find(g_toldRefused.begin(), g_toldRefused.end(), window) != g_toldRefused.end())
        return;
    g_toldRefused.push_back(window);
    if (g_hideRefusedNotice) g_hideRefusedNotice(Sys().inspector->WindowText(window));
}
}  // namespace

void SetHideRefusedNotice(std::function<void(const Text& title)> notice) {
    g_hideRefusedNotice = std::move(notice);
    g_toldRefused.clear();
}

namespace {
// Its owned windows on screen now (dialogs, palettes, and theirs), front first.
std::vector<WinHandle> VisibleOwnedWindows(WinHandle window) {
    auto& sys = Sys();
    std::vector<WinHandle> owned;
    for (WinHandle w : sys.enumerator->OwnedWindows(window))
        if (sys.inspector->IsWindowVisible(w)) owned.push_back(w);
    return owned;
}

// A window's owned windows go and come back with it: a dialog left on screen would show what
// the hide was meant to take out of sight, and one alone on the desktop is no use to anyone.
// Owned windows already found are given; otherwise they are looked for once the window is
// known to be one that may be hidden.
void HideGroup(WinHandle window, bool remember, const std::vector<WinHandle>* ownedFound) {
    auto record = BuildWindowRecord(window);
    if (record->Handle == 0) return;
    // A program with higher rights refuses the change: leave its window alone, unrecorded
    // and unmarked, rather than list a window on screen as hidden.
    if (RunsWithHigherRights(window)) {
        TellHideRefused(window);
        return;
    }
    const std::vector<WinHandle> owned = ownedFound ? *ownedFound : VisibleOwnedWindows(window);
    const TQvWindow* kept = nullptr;
    if (remember) {
        record->Owned = owned;
        const WinHandle active = Sys().inspector->GetLastActivePopup(window);
        if (std::find(owned.begin(), owned.end(), active) != owned.end()) record->Active = active;
        kept = record.get();
        HiddenWindows.Add(std::move(record));
        // Marked before they are hidden: a crash in between leaves marked windows that are
        // still visible, which the next start clears, rather than hidden ones nobody knows.
        MarkWindow(window);
        for (WinHandle w : owned) MarkWindow(w);
    }
    // Its level could not be read, and the window refused all the same. Its owned windows,
    // of the same program, would refuse too: they stay with it on screen.
    if (SetShowCommand(window, SW_HIDE_) == Placed::Refused) {
        if (kept) {
            HiddenWindows.Remove(kept);
            UnmarkWindow(window);
            for (WinHandle w : owned) UnmarkWindow(w);
        }
        TellHideRefused(window);
        return;
    }
    for (WinHandle w : owned) SetShowCommand(w, SW_HIDE_);
}

// Back in their order, the front one last, and the one that was active after them all, so it
// is on top and has the focus; the owner, shown first, keeps it when it was the active one.
// A dialog its program closed meanwhile is gone (its handle, should it be reused, belongs to
// another window). One that still reads visible is shown all the same: its program may have
// shown it again, or not run the hide yet (a busy program), and the hide must not win.
void ShowOwnedWindows(WinHandle window, const std::vector<WinHandle>& owned, WinHandle active) {
    auto& in = *Sys().inspector;
    WinHandle activeOwned = 0;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        const WinHandle w = *it;
        // A window that is gone has no root owner.
        if (in.GetRootOwner(w) != window) continue;
        if (w == active)
            activeOwned = w;
        else
            SetShowCommand(w, kSW_SHOWNA);
    }
    if (activeOwned) SetShowCommand(activeOwned, kSW_SHOW);
}
}  // namespace

void HideWindow(WinHandle window, bool remember) { HideGroup(window, remember, nullptr); }

void ShowHiddenWindow(WinHandle window, bool forget) {
    std::vector<WinHandle> owned;
    WinHandle active = 0;
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        const TQvWindow& record = HiddenWindows.Items(i);
        if (record.Handle != window) continue;
        owned = record.Owned;
        active = record.Active;
        break;
    }
    SetShowCommand(window, SW_SHOWNORMAL_);
    ShowOwnedWindows(window, owned, active);
    if (forget) {
        HiddenWindows.RemoveByHandle(window);
        // Shown, the windows are nobody's to take back, even if an older record remains.
        UnmarkWindow(window);
        for (WinHandle w : owned) UnmarkWindow(w);
    }
}

void ForgetHiddenWindow(WinHandle window) {
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        const TQvWindow& record = HiddenWindows.Items(i);
        if (record.Handle != window) continue;
        for (WinHandle w : record.Owned) UnmarkWindow(w);
        HiddenWindows.Remove(&record);
    }
    UnmarkWindow(window);
}

WinHandle LastHiddenWindow() {
    auto& in = *Sys().inspector;
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        const WinHandle w = HiddenWindows.Items(i).Handle;
        // One its program closed, or showed again itself, is hidden no more.
        if (in.IsWindow(w) && !in.IsWindowVisible(w)) return w;
    }
    return 0;
}

void HideAllVisibleWindows(const std::function<void()>* each) {
    RefreshVisibleWindows();
    // The handles are taken first: a notice about a refused window may run a message loop,
    // in which the menu can open and rebuild VisibleWindows.
    std::vector<WinHandle> handles;
    for (int i = 0; i < VisibleWindows.Count(); ++i)
        handles.push_back(VisibleWindows.Items(i).Handle);
    // Whose owned windows are whose, in one pass over the desktop rather than one per window.
    auto& in = *Sys().inspector;
    std::vector<WinHandle> ownedWindows, roots;  // front first, and the root owner of each
    Sys().enumerator->EnumWindows([&](WinHandle w) {
        if (in.IsWindowVisible(w) && in.GetOwner(w) != 0) {
            ownedWindows.push_back(w);
            roots.push_back(in.GetRootOwner(w));
        }
        return true;
    });
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        std::vector<WinHandle> owned;
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == *it) owned.push_back(ownedWindows[i]);
        HideGroup(*it, true, &owned);
        if (each && *each) (*each)();
    }
}

void RestoreAllHiddenWindows(const std::function<void()>* each) {
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        // Defensive against a list that shrank by more than one record in a step.
        if (i >= HiddenWindows.Count()) continue;
        ShowHiddenWindow(HiddenWindows.Items(i).Handle, true);
        if (each && *each) (*each)();
    }
}

void SetShellWindowShown(bool shown, const Text& className) {
    const WinHandle w = Sys().enumerator->FindByClass(className);
    if (w == 0) return;
    SetShowCommand(w, shown ? SW_SHOWNORMAL_ : SW_HIDE_);
}

}  // namespace oxm
