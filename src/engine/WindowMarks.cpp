#include "engine/WindowMarks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/WindowCatalogue.h"
#include "platform/Platform.h"
#include "platform/Services.h"

namespace oxm {

namespace {
// The number of the latest mark: marks are numbered in the order of hiding, so a later start
// takes the windows back in that order.
std::uint32_t g_lastHideOrder = 0;
}  // namespace

void MarkWindow(WinHandle window) {
    // A window that refuses the mark (a program with higher rights) is hidden all the same;
    // it just cannot be taken back after a crash.
    if (auto* tags = Sys().windowTags)
        if (tags->SetTag(window, tags->Self())) tags->SetHideOrder(window, ++g_lastHideOrder);
}

void UnmarkWindow(WinHandle window) {
    if (auto* tags = Sys().windowTags) tags->RemoveTag(window);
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

void LeaveHiddenWindowsHidden() {
    for (int i = 0; i < HiddenWindows.Count(); ++i) {
        UnmarkWindow(HiddenWindows.Items(i).Handle);
        for (WinHandle w : HiddenWindows.Items(i).Owned) UnmarkWindow(w);
    }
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
    struct TakenBack {
        std::uint64_t hiderStarted;
        std::uint32_t order;
        std::unique_ptr<TQvWindow> record;
    };
    std::vector<TakenBack> taken;
    std::vector<std::pair<WinHandle, std::uint64_t>> owned;
    for (WinHandle w : all) {
        const auto tag = tags->GetTag(w);
        if (!tag || isRunning(*tag) || !in.IsWindow(w)) continue;
        // An owned window comes back with its owner, never as a record of its own.
        if (in.GetOwner(w) != 0) {
            owned.emplace_back(w, tag->startTime);
            continue;
        }
        // Its hider is gone: ours now, so no marked window is ever left hidden with nobody
        // holding a record of it.
        taken.push_back({tag->startTime, tags->HideOrder(w), TakeBackRecord(w)});
        tags->SetTag(w, self);
    }
    if (taken.empty() && owned.empty()) return;
    // In z-order, front first, as a hide records them. One whose owner was not taken back
    // (its owner is on screen, or came to own it later) would be lost hidden: it comes back as
    // a record of its own.
    const std::size_t owners = taken.size();
    for (const auto& [w, started] : owned) {
        const WinHandle root = in.GetRootOwner(w);
        TQvWindow* record = nullptr;
        for (std::size_t i = 0; i < owners && !record; ++i)
            if (taken[i].record->Handle == root) record = taken[i].record.get();
        if (record)
            record->Owned.push_back(w);
        else
            taken.push_back({started, tags->HideOrder(w), TakeBackRecord(w)});
        tags->SetTag(w, self);
    }
    // In the order they were hidden, older hiders first; and before whatever this instance has
    // hidden already (a rule at start), which came later.
    // A handful of windows: an insertion sort is all it takes, and keeps ties in z-order.
    for (std::size_t i = 1; i < taken.size(); ++i)
        for (std::size_t j = i; j > 0; --j) {
            const TakenBack &a = taken[j - 1], &b = taken[j];
            if (a.hiderStarted < b.hiderStarted ||
                (a.hiderStarted == b.hiderStarted && a.order <= b.order))
                break;
            std::swap(taken[j - 1], taken[j]);
        }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        TQvWindow& record = *taken[i].record;
        HiddenWindows.Insert(static_cast<int>(i), std::move(taken[i].record));
        if (record.Owned.empty()) continue;
        const WinHandle active = in.GetLastActivePopup(record.Handle);
        if (std::find(record.Owned.begin(), record.Owned.end(), active) != record.Owned.end())
            record.Active = active;
    }
    // Numbered afresh in list order, so a second crash keeps it too.
    g_lastHideOrder = 0;
    for (int i = 0; i < HiddenWindows.Count(); ++i)
        tags->SetHideOrder(HiddenWindows.Items(i).Handle, ++g_lastHideOrder);
}

}  // namespace oxm
