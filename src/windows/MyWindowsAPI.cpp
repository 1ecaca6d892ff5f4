#include "windows/MyWindowsAPI.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/Services.h"
#include "windows/WindowTrayIcons.h"

namespace oxm {

TWindowsList VisibleWindows;
TWindowsList HiddenWindows;

namespace {
WinHandle g_applicationWindow = 0;
constexpr std::size_t kCaptionLength = 35;
constexpr std::size_t kTipLength = 127;

// Writes a show command through the placement, so position, size and minimised or maximised
// state are written back as read. A window whose thread does not answer would hold us until
// it does, so it gets the same command posted instead.
void SetShowCommand(WinHandle window, std::uint32_t showCmd) {
    auto& sys = Sys();
    if (sys.inspector->IsHung(window)) {
        sys.placer->ShowWindowAsync(window, showCmd);
        return;
    }
    WindowPlacement wp;
    wp.length = 44;
    sys.placer->GetWindowPlacement(window, wp);
    wp.showCmd = showCmd;
    sys.placer->SetWindowPlacement(window, wp);
}
}  // namespace

void TWindowsList::Add(std::unique_ptr<TQvWindow> record) { items_.push_back(std::move(record)); }

void TWindowsList::Clear() { items_.clear(); }

void TWindowsList::Remove(const TQvWindow* record) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [record](const auto& p) { return p.get() == record; });
    if (it != items_.end()) items_.erase(it);
}

void TWindowsList::RemoveByHandle(WinHandle handle) {
    for (int i = Count() - 1; i >= 0; --i) {
        if (items_[static_cast<std::size_t>(i)]->Handle == handle) {
            Remove(items_[static_cast<std::size_t>(i)].get());
            return;
        }
    }
}

void SetApplicationWindow(WinHandle w) { g_applicationWindow = w; }
WinHandle ApplicationWindow() { return g_applicationWindow; }

namespace {
// The eligibility rules; a window taken back at start is hidden already, so there the
// visibility rule is left out and every other rule still holds.
std::unique_ptr<TQvWindow> BuildRecord(WinHandle window, bool mustBeVisible, bool withIcon = true) {
    auto record = std::make_unique<TQvWindow>();
    auto& in = *Sys().inspector;
    const WinHandle owner = in.GetOwner(window);
    if (!in.IsWindow(window)) return record;
    if (mustBeVisible && !in.IsWindowVisible(window)) return record;
    if (owner != 0) return record;
    const Text title = in.WindowText(window);
    const Text className = in.ClassNameOf(window);
    if (title.empty()) return record;
    if (window == g_applicationWindow) return record;
    if (title == u"Program Manager") return record;
    if (className == u"Shell_TrayWnd") return record;
    record->Handle = window;
    record->Caption = title.substr(0, kCaptionLength);
    if (withIcon) record->Icon = QueryWindowIcon(window);
    return record;
}

void Tag(WinHandle window) {
    // A window that refuses the mark (a program with higher rights) is hidden all the same;
    // it just cannot be taken back after a crash.
    if (auto* tags = Sys().windowTags) tags->SetTag(window, tags->Self());
}

void Untag(WinHandle window) {
    if (auto* tags = Sys().windowTags) tags->RemoveTag(window);
}
}  // namespace

std::unique_ptr<TQvWindow> BuildWindowRecord(WinHandle window) { return BuildRecord(window, true); }

bool PassesListingRules(WinHandle window) { return BuildRecord(window, true, false)->Handle != 0; }

IconHandle QueryWindowIcon(WinHandle window) {
    auto& in = *Sys().inspector;
    // A thread that missed one request will miss the next ones too: ask it no more, so a hung
    // window costs one bounded wait, not three.
    for (int kind : {2, 0, 1}) {
        bool answered = false;
        IconHandle icon = in.QueryIconMessage(window, kind, answered);
        if (icon != 0) return icon;
        if (!answered) break;
    }
    if (IconHandle icon = in.GetClassIcon(window, true)) return icon;
    return in.GetClassIcon(window, false);
}

void RefreshVisibleWindows() {
    VisibleWindows.Clear();
    Sys().enumerator->EnumWindows([](WinHandle w) {
        auto record = BuildWindowRecord(w);
        if (record->Handle != 0) VisibleWindows.Add(std::move(record));
        return true;
    });
}

void HideWindow(WinHandle window, bool remember) {
    auto record = BuildWindowRecord(window);
    if (record->Handle == 0) return;
    if (remember) {
        HiddenWindows.Add(std::move(record));
        // Marked before it is hidden: a crash in between leaves a marked window that is
        // still visible, which the next start clears, rather than a hidden one nobody knows.
        Tag(window);
    }
    SetShowCommand(window, SW_HIDE_);
}

void ShowHiddenWindow(WinHandle window, bool forget) {
    SetShowCommand(window, SW_SHOWNORMAL_);
    if (forget) {
        HiddenWindows.RemoveByHandle(window);
        // Shown, the window is nobody's to take back, even if an older record of it remains.
        Untag(window);
    }
}

void HideAllVisibleWindows() {
    RefreshVisibleWindows();
    for (int i = VisibleWindows.Count() - 1; i >= 0; --i) HideWindow(VisibleWindows.Items(i).Handle, true);
}

void RestoreAllHiddenWindows() {
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        // Defensive against a list that shrank by more than one record in a step.
        if (i >= HiddenWindows.Count()) continue;
        ShowHiddenWindow(HiddenWindows.Items(i).Handle, true);
    }
}

void LeaveHiddenWindowsHidden() {
    for (int i = 0; i < HiddenWindows.Count(); ++i) Untag(HiddenWindows.Items(i).Handle);
}

void AdoptOrphanedHiddenWindows() {
    auto* tags = Sys().windowTags;
    if (!tags) return;
    // Collected first: the marks are changed after the enumeration, not from inside it.
    std::vector<WinHandle> all;
    Sys().enumerator->EnumWindows([&](WinHandle w) {
        all.push_back(w);
        return true;
    });
    const InstanceId self = tags->Self();
    std::vector<std::pair<InstanceId, bool>> running;  // asked once per hider
    auto isRunning = [&](const InstanceId& id) {
        for (const auto& [known, answer] : running)
            if (known == id) return answer;
        const bool answer = id == self || tags->IsRunning(id);
        running.emplace_back(id, answer);
        return answer;
    };
    auto& in = *Sys().inspector;
    for (WinHandle w : all) {
        const auto tag = tags->GetTag(w);
        if (!tag || isRunning(*tag)) continue;
        // Its hider is gone. A window its own program has shown since, or one no longer fit
        // to be listed, loses the mark, so its program hiding it later never makes it ours.
        auto record = in.IsWindowVisible(w) ? std::make_unique<TQvWindow>() : BuildRecord(w, false);
        if (record->Handle == 0) {
            tags->RemoveTag(w);
            continue;
        }
        HiddenWindows.Add(std::move(record));
        tags->SetTag(w, self);
    }
}

void SetShellWindowShown(bool shown, const Text& className) {
    const WinHandle w = Sys().enumerator->FindByClass(className);
    if (w == 0) return;
    SetShowCommand(w, shown ? SW_SHOWNORMAL_ : SW_HIDE_);
}

void HideWindowToTray(WinHandle window, WinHandle owner) {
    HideWindow(window, true);
    Text title = Sys().inspector->WindowText(window);
    NotifyIconRecord r;
    r.owner = owner;
    r.id = window;
    r.flags = kNIF_MESSAGE | kNIF_ICON | kNIF_TIP;
    r.icon = QueryWindowIcon(window);
    r.callbackMessage = WM_WINDOWTRAYICON;
    r.tip = title.substr(0, kTipLength);
    RememberWindowTrayIcon(r, Sys().notifyIcons->Add(r));
}

void RestoreWindowFromTray(WinHandle window, WinHandle owner) {
    ShowHiddenWindow(window, true);
    NotifyIconRecord r;
    r.owner = owner;
    r.id = window;
    Sys().notifyIcons->Delete(r);
    ForgetWindowTrayIcon(owner, window);
}

void HandleWindowTrayIcon(WinHandle owner, std::uint64_t wParam, std::int64_t lParam) {
    if (lParam == kWM_LBUTTONDBLCLK || lParam == kWM_RBUTTONUP)
        RestoreWindowFromTray(static_cast<WinHandle>(wParam), owner);
}

}  // namespace oxm

#include "hotkeys/ShortCut.h"

namespace oxm {
TVirtualKeyModifiers ShortCutToModifiers(std::uint16_t code) {
    const TShortCutKey split = ShortCutToKey(code);
    TVirtualKeyModifiers out;
    out.VirtualKey = split.key;
    if (split.shift.Contains(ssShift)) out.Modifiers |= 4;
    if (split.shift.Contains(ssAlt)) out.Modifiers |= 1;
    if (split.shift.Contains(ssCtrl)) out.Modifiers |= 2;
    return out;
}
}  // namespace oxm
