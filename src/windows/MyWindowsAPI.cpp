#include "windows/MyWindowsAPI.h"

#include <algorithm>
#include <map>
#include <set>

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
Placed SetShowCommand(WinHandle window, std::uint32_t showCmd) {
    auto& sys = Sys();
    if (sys.inspector->IsHung(window)) {
        sys.placer->ShowWindowAsync(window, showCmd);
        return Placed::Done;
    }
    WindowPlacement wp;
    wp.length = 44;
    sys.placer->GetWindowPlacement(window, wp);
    wp.showCmd = showCmd;
    return sys.placer->SetWindowPlacement(window, wp);
}

// Icons are destroyed only through the platform that loaded them; should the platform be
// replaced (tests do), icons of the old one are forgotten, not handed to the new one.
class ProgramIconCache {
public:
    IconHandle For(const Text& path) {
        IFileIcons* files = Sys().fileIcons;
        if (!files) return 0;
        if (files != owner_) {
            icons_.clear();
            owner_ = files;
        }
        // A file without an icon is remembered too, so it is not read again.
        auto [it, added] = icons_.try_emplace(path, 0);
        if (added) it->second = files->LoadSmallIcon(path);
        return it->second;
    }
    void Free() {
        if (owner_ && owner_ == Sys().fileIcons)
            for (const auto& [path, icon] : icons_)
                if (icon) owner_->DestroyIcon(icon);
        icons_.clear();
        owner_ = nullptr;
    }

private:
    IFileIcons* owner_ = nullptr;
    std::map<Text, IconHandle> icons_;
};

ProgramIconCache g_programIcons;
std::function<void(const Text&)> g_hideRefusedNotice;
std::set<WinHandle> g_toldRefused;

// Compared only when both levels can be read; otherwise the hide goes ahead as it always did.
bool RunsWithHigherRights(WinHandle window) {
    auto& in = *Sys().inspector;
    const auto theirs = in.IntegrityLevel(window);
    if (!theirs) return false;
    const auto ours = in.OwnIntegrityLevel();
    return ours && *theirs > *ours;
}

void TellHideRefused(WinHandle window) {
    if (!g_toldRefused.insert(window).second) return;
    if (g_hideRefusedNotice) g_hideRefusedNotice(Sys().inspector->WindowText(window));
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
// What the rules compare with, found once per pass over the desktop: every taskbar window
// (class "Shell_TrayWnd"), so no window's class has to be read.
struct ListingPass {
    std::vector<WinHandle> taskbars;
    static ListingPass Now() { return {Sys().enumerator->FindAllByClass(u"Shell_TrayWnd")}; }
    bool IsTaskbar(WinHandle w) const {
        return std::find(taskbars.begin(), taskbars.end(), w) != taskbars.end();
    }
};

// The eligibility rules. Each one rules a window out on its own, so they are asked cheapest
// first and most windows of a desktop (the invisible ones) cost one question.
std::unique_ptr<TQvWindow> BuildRecord(WinHandle window, const ListingPass& pass, bool deferIcon) {
    auto record = std::make_unique<TQvWindow>();
    auto& in = *Sys().inspector;
    // A window that is gone reads as not visible, so no separate existence check.
    if (!in.IsWindowVisible(window)) return record;
    if (in.GetOwner(window) != 0) return record;
    if (window == g_applicationWindow) return record;
    if (pass.IsTaskbar(window)) return record;
    const Text title = in.WindowText(window);
    if (title.empty()) return record;
    if (title == u"Program Manager") return record;
    if (in.IsCloaked(window)) return record;
    record->Handle = window;
    record->Caption = title.substr(0, kCaptionLength);
    if (deferIcon) record->IconDeferred = true;
    else record->Icon = QueryWindowIcon(window);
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

std::unique_ptr<TQvWindow> BuildWindowRecord(WinHandle window) {
    return BuildRecord(window, ListingPass::Now(), false);
}

namespace {
// The record of a window taken back from an instance that ended. The listing rules choose
// what may be hidden; they do not decide what comes back, so none of them applies: a program
// may have emptied the title of its hidden window, and a window whose hide is still pending
// (its program busy) still looks visible. Both must stay reachable.
std::unique_ptr<TQvWindow> TakeBackRecord(WinHandle window) {
    auto& in = *Sys().inspector;
    auto record = std::make_unique<TQvWindow>();
    record->Handle = window;
    Text caption = in.WindowText(window);
    if (caption.empty()) {
        // Something to tell it by in the menu: its program's file name, else its class.
        const Text path = in.ProgramPath(window);
        caption = path.substr(path.find_last_of(u"\\/") + 1);
        if (caption.empty()) caption = in.ClassNameOf(window);
    }
    record->Caption = caption.substr(0, kCaptionLength);
    record->Icon = QueryWindowIcon(window);
    return record;
}
}  // namespace

bool PassesListingRules(WinHandle window) {
    return BuildRecord(window, ListingPass::Now(), true)->Handle != 0;
}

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
    if (IconHandle icon = in.GetClassIcon(window, false)) return icon;
    // Many programs (Store apps among them) name no icon of their own: their program file has
    // one. A Store app's frame belongs to ApplicationFrameHost.exe; the app is the process of
    // the core window the frame hosts.
    WinHandle program = window;
    if (in.ClassNameOf(window) == u"ApplicationFrameWindow")
        if (WinHandle core = in.FindChildWindow(window, u"Windows.UI.Core.CoreWindow")) program = core;
    const Text path = in.ProgramPath(program);
    return path.empty() ? 0 : ProgramIcon(path);
}

IconHandle ProgramIcon(const Text& programPath) { return g_programIcons.For(programPath); }

void FreeProgramIcons() { g_programIcons.Free(); }

void SetHideRefusedNotice(std::function<void(const Text& title)> notice) {
    g_hideRefusedNotice = std::move(notice);
    g_toldRefused.clear();
}

void RefreshVisibleWindows() {
    VisibleWindows.Clear();
    const ListingPass pass = ListingPass::Now();
    Sys().enumerator->EnumWindows([&pass](WinHandle w) {
        auto record = BuildRecord(w, pass, true);
        if (record->Handle != 0) VisibleWindows.Add(std::move(record));
        return true;
    });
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
        Tag(window);
    }
    // Its level could not be read, and the window refused all the same.
    if (SetShowCommand(window, SW_HIDE_) == Placed::Refused) {
        if (kept) {
            HiddenWindows.Remove(kept);
            Untag(window);
        }
        TellHideRefused(window);
    }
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
        if (!tag || isRunning(*tag) || !in.IsWindow(w)) continue;
        // Its hider is gone: ours now, so no marked window is ever left hidden with nobody
        // holding a record of it.
        HiddenWindows.Add(TakeBackRecord(w));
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
