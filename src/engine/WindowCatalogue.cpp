#include "engine/WindowCatalogue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/Services.h"

namespace oxm {

TWindowsList VisibleWindows;
TWindowsList HiddenWindows;

namespace {
WinHandle g_applicationWindow = 0;
WinHandle g_settingsWindow = 0;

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
        for (const auto& [known, icon] : icons_)
            if (known == path) return icon;
        const IconHandle icon = files->LoadSmallIcon(path);
        icons_.emplace_back(path, icon);
        return icon;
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
    // One per program seen: a few dozen at most, so a list serves.
    std::vector<std::pair<Text, IconHandle>> icons_;
};

ProgramIconCache g_programIcons;
}  // namespace

void TWindowsList::Add(std::unique_ptr<TQvWindow> record) { items_.push_back(std::move(record)); }

void TWindowsList::Insert(int index, std::unique_ptr<TQvWindow> record) {
    items_.push_back(std::move(record));
    for (auto i = items_.size() - 1; i > static_cast<std::size_t>(index); --i)
        items_[i].swap(items_[i - 1]);
}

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
void SetSettingsWindow(WinHandle w) { g_settingsWindow = w; }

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
    if (window == g_applicationWindow || window == g_settingsWindow) return record;
    if (pass.IsTaskbar(window)) return record;
    const Text title = in.WindowText(window);
    if (title.empty()) return record;
    if (title == u"Program Manager") return record;
    if (in.IsCloaked(window)) return record;
    record->Handle = window;
    record->Caption = title.substr(0, kCaptionLength);
    if (deferIcon)
        record->IconDeferred = true;
    else
        record->Icon = QueryWindowIcon(window);
    return record;
}
}  // namespace

std::unique_ptr<TQvWindow> BuildWindowRecord(WinHandle window) {
    return BuildRecord(window, ListingPass::Now(), false);
}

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
        if (WinHandle core = in.FindChildWindow(window, u"Windows.UI.Core.CoreWindow"))
            program = core;
    const Text path = in.ProgramPath(program);
    return path.empty() ? 0 : ProgramIcon(path);
}

IconHandle ProgramIcon(const Text& programPath) { return g_programIcons.For(programPath); }

void FreeProgramIcons() { g_programIcons.Free(); }

void RefreshVisibleWindows() {
    VisibleWindows.Clear();
    const ListingPass pass = ListingPass::Now();
    Sys().enumerator->EnumWindows([&pass](WinHandle w) {
        auto record = BuildRecord(w, pass, true);
        if (record->Handle != 0) VisibleWindows.Add(std::move(record));
        return true;
    });
}

}  // namespace oxm
