#include "engine/HideRules.h"

#include <algorithm>

#include "platform/Platform.h"
#include "ui/Application.h"
#include "windows/MyWindowsAPI.h"

namespace oxm {

namespace {
// The user's locale's lower case where it is known; A-Z otherwise.
Text Lower(const Text& t) {
    if (IKeyboardLayout* k = Sys().keyboard) return k->LowerCase(t);
    Text out = t;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}
}  // namespace

Text FileNameOf(const Text& path) {
    const auto slash = path.find_last_of(u"\\/");
    return slash == Text::npos ? path : path.substr(slash + 1);
}

bool RuleMatches(const HideRule& rule, const Text& programPath, const Text& title) {
    if (rule.Program.empty() && rule.Title.empty()) return false;
    if (!rule.Program.empty()) {
        const Text want = FileNameOf(rule.Program);
        const Text have = FileNameOf(programPath);
        if (have.empty() || Lower(want) != Lower(have)) return false;
    }
    if (!rule.Title.empty() && Lower(title).find(Lower(rule.Title)) == Text::npos) return false;
    return true;
}

HideRulesEngine::~HideRulesEngine() {
    if (watching_) watching_->Uninstall();
}

bool HideRulesEngine::Handled(std::size_t rule, WinHandle window) const {
    return rule < handled_.size() && handled_[rule].count(window) != 0;
}

std::vector<std::size_t> HideRulesEngine::AllRules() const {
    std::vector<std::size_t> all(rules_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

void HideRulesEngine::SetRules(const std::vector<HideRule>& rules) {
    // A rule that is kept keeps the windows it acted on; an edited rule is a new one.
    std::vector<std::set<WinHandle>> handled(rules.size());
    std::vector<bool> taken(rules_.size(), false);
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        bool kept = false;
        for (std::size_t j = 0; j < rules_.size() && !kept; ++j) {
            if (taken[j] || !(rules_[j] == rules[i])) continue;
            taken[j] = kept = true;
            handled[i] = std::move(handled_[j]);
        }
        if (!kept) fresh.push_back(i);
    }
    rules_ = rules;
    handled_ = std::move(handled);

    if (rules_.empty()) {
        pending_.clear();
        if (watching_) watching_->Uninstall();
        watching_ = nullptr;
        return;
    }
    if (!watching_ && Sys().winEvents) {
        watching_ = Sys().winEvents;
        watching_->Install(this);
    }
    if (fresh.empty()) return;
    // New rules act on what is open now. The windows are collected first: hiding changes
    // nothing of the enumeration, but a notice about a refused window may run a message loop.
    std::vector<WinHandle> open;
    Sys().enumerator->EnumWindows([&open](WinHandle w) {
        open.push_back(w);
        return true;
    });
    for (WinHandle w : open) Consider(w, fresh);
}

bool HideRulesEngine::Consider(WinHandle window, const std::vector<std::size_t>& rules) {
    if (window == 0 || window == owner_) return true;
    if (!PassesListingRules(window)) return false;
    auto& in = *Sys().inspector;
    const Text title = in.WindowText(window);
    Text program;
    bool programRead = false;
    std::vector<std::size_t> matched;
    for (std::size_t i : rules) {
        if (i >= rules_.size() || handled_[i].count(window)) continue;
        if (!rules_[i].Program.empty() && !programRead) {
            program = in.ProgramPath(window);
            programRead = true;
        }
        if (RuleMatches(rules_[i], program, title)) matched.push_back(i);
    }
    if (matched.empty()) return true;
    // Every rule that names the window has had its turn: shown again by the user, it stays.
    // Not every system reports destruction (Wine does not), so closed windows are dropped here,
    // when a rule acts, which keeps the lists as short as the windows that are still open.
    for (auto& set : handled_)
        for (auto it = set.begin(); it != set.end();) it = in.IsWindow(*it) ? std::next(it) : set.erase(it);
    for (std::size_t i : matched) handled_[i].insert(window);
    if (rules_[matched.front()].Action == kRuleHideToTray)
        HideWindowToTray(window, owner_);
    else
        HideWindow(window, true);
    return true;
}

void HideRulesEngine::Forget(WinHandle window) {
    for (auto& set : handled_) set.erase(window);
}

void HideRulesEngine::WindowCreated(WinHandle window) noexcept {
    // Called from the system's event and timer callbacks: nothing may escape into them.
    ui::Guarded([&] { WindowCreatedImpl(window); });
}

void HideRulesEngine::WindowCreatedImpl(WinHandle window) {
    if (rules_.empty() || !watching_) return;
    // A new window, even under a handle a closed one had: a new appearance.
    Forget(window);
    pending_[window] = Pending{watching_->NowMs(), 0};
    ArmTimer();
}

void HideRulesEngine::WindowShown(WinHandle window) noexcept {
    ui::Guarded([&] { WindowShownImpl(window); });
}

void HideRulesEngine::WindowShownImpl(WinHandle window) {
    if (rules_.empty() || !watching_) return;
    if (Consider(window, AllRules()))
        pending_.erase(window);
    else if (!pending_.count(window))
        pending_[window] = Pending{watching_->NowMs(), 0};
    ArmTimer();
}

void HideRulesEngine::WindowDestroyed(WinHandle window) noexcept {
    ui::Guarded([&] { WindowDestroyedImpl(window); });
}

void HideRulesEngine::WindowDestroyedImpl(WinHandle window) {
    Forget(window);
    if (pending_.erase(window)) ArmTimer();
}

void HideRulesEngine::Tick() noexcept {
    ui::Guarded([&] { TickImpl(); });
}

void HideRulesEngine::TickImpl() {
    if (!watching_) return;
    const std::uint64_t now = watching_->NowMs();
    std::vector<WinHandle> due;
    for (const auto& [w, p] : pending_)
        if (p.created + kChecksMs[p.next] <= now) due.push_back(w);
    for (WinHandle w : due) {
        auto it = pending_.find(w);
        if (it == pending_.end()) continue;
        if (!Sys().inspector->IsWindow(w) || Consider(w, AllRules())) {
            pending_.erase(w);
            continue;
        }
        it = pending_.find(w);  // acting may have run a message loop
        if (it == pending_.end()) continue;
        // Skip looks that are already past, so a late timer does not look several times at once.
        while (it->second.next < std::size(kChecksMs) && it->second.created + kChecksMs[it->second.next] <= now)
            ++it->second.next;
        if (it->second.next == std::size(kChecksMs)) pending_.erase(it);
    }
    ArmTimer();
}

void HideRulesEngine::ArmTimer() {
    if (!watching_) return;
    if (pending_.empty()) {
        watching_->KillTimer();
        return;
    }
    std::uint64_t next = UINT64_MAX;
    for (const auto& [w, p] : pending_) next = std::min(next, p.created + kChecksMs[p.next]);
    const std::uint64_t now = watching_->NowMs();
    watching_->SetTimer(static_cast<std::uint32_t>(next > now ? next - now : 0));
}

}  // namespace oxm
