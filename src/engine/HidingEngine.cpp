#include "engine/HidingEngine.h"

#include <algorithm>
#include <vector>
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
    if (std::find(g_toldRefused.begin(), g_toldRefused.end(), window) != g_toldRefused.end()) return;
    g_toldRefused.push_back(window);
    if (g_hideRefusedNotice) g_hideRefusedNotice(Sys().inspector->WindowText(window));
}
}  // namespace

void SetHideRefusedNotice(std::function<void(const Text& title)> notice) {
    g_hideRefusedNotice = std::move(notice);
    g_toldRefused.clear();
}

void HideWindow(WinHandle window, bool remember) {
    auto record = BuildWindowRecord(window);
    if (record->Handle == 0) return;
    // A program with higher rights refuses the change: leave its window alone, unrecorded
    // and unmarked, rather than list a window on screen as hidden.
    if (RunsWithHigherRights(window)) {
        TellHideRefused(window);
        return;
    }
    const TQvWindow* kept = nullptr;
    if (remember) {
        kept = record.get();
        HiddenWindows.Add(std::move(record));
        // Marked before it is hidden: a crash in between leaves a marked window that is
        // still visible, which the next start clears, rather than a hidden one nobody knows.
        MarkWindow(window);
    }
    // Its level could not be read, and the window refused all the same.
    if (SetShowCommand(window, SW_HIDE_) == Placed::Refused) {
        if (kept) {
            HiddenWindows.Remove(kept);
            UnmarkWindow(window);
        }
        TellHideRefused(window);
    }
}

void ShowHiddenWindow(WinHandle window, bool forget) {
    SetShowCommand(window, SW_SHOWNORMAL_);
    if (forget) {
        HiddenWindows.RemoveByHandle(window);
        // Shown, the window is nobody's to take back, even if an older record of it remains.
        UnmarkWindow(window);
    }
}

void HideAllVisibleWindows() {
    RefreshVisibleWindows();
    // The handles are taken first: a notice about a refused window may run a message loop,
    // in which the menu can open and rebuild VisibleWindows.
    std::vector<WinHandle> handles;
    for (int i = 0; i < VisibleWindows.Count(); ++i) handles.push_back(VisibleWindows.Items(i).Handle);
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) HideWindow(*it, true);
}

void RestoreAllHiddenWindows() {
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        // Defensive against a list that shrank by more than one record in a step.
        if (i >= HiddenWindows.Count()) continue;
        ShowHiddenWindow(HiddenWindows.Items(i).Handle, true);
    }
}

void SetShellWindowShown(bool shown, const Text& className) {
    const WinHandle w = Sys().enumerator->FindByClass(className);
    if (w == 0) return;
    SetShowCommand(w, shown ? SW_SHOWNORMAL_ : SW_HIDE_);
}

}  // namespace oxm
