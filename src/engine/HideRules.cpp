#include "engine/HideRules.h"

#include <algorithm>

#include "platform/Platform.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"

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
        const Text want = Lower(FileNameOf(rule.Program));
        const Text have = Lower(FileNameOf(programPath));
        // "notepad" is what people type for notepad.exe: then only the name before the
        // extension counts.
        const std::size_t n = want.find(u'.') == Text::npos ? have.rfind(u'.') : Text::npos;
        if (have.empty() || have.compare(0, n, want) != 0) return false;
    }
    if (!rule.Title.empty() && Lower(title).find(Lower(rule.Title)) == Text::npos) return false;
    return true;
}

HideRulesEngine::~HideRulesEngine() {
    if (watching_) watching_->Uninstall();
}

bool HideRulesEngine::Handled(std::size_t rule, WinHandle window) const {
    return rule < handled_.size() && Contains(handled_[rule], window);
}

bool HideRulesEngine::Contains(const std::vector<WinHandle>& list, WinHandle window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

HideRulesEngine::Pending* HideRulesEngine::FindPending(WinHandle window) {
    for (Pending& p : pending_)
        if (p.window == window) return &p;
    return nullptr;
}

bool HideRulesEngine::ErasePending(WinHandle window) {
    return std::erase_if(pending_, [window](const Pending& p) { return p.window == window; }) != 0;
}

void HideRulesEngine::AddPending(WinHandle window) {
    if (Pending* p = FindPending(window))
        *p = Pending{window, watching_->NowMs(), 0};
    else
        pending_.push_back(Pending{window, watching_->NowMs(), 0});
}

void HideRulesEngine::Guard(void (HideRulesEngine::*handler)(WinHandle),
                            WinHandle window) noexcept {
    // Called from the system's event and timer callbacks: nothing may escape into them.
    try {
        (this->*handler)(window);
    } catch (...) {
        try {
            if (OnError) OnError(std::current_exception());
        } catch (...) {
        }
    }
}

std::vector<std::size_t> HideRulesEngine::AllRules() const {
    std::vector<std::size_t> all(rules_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

void HideRulesEngine::SetRules(const std::vector<HideRule>& rules) {
    // A rule that is kept keeps the windows it acted on; an edited rule is a new one.
    std::vector<std::vector<WinHandle>> handled(rules.size());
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

    UpdateWatch();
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

bool HideRulesEngine::Any(std::uint32_t when) const {
    return std::any_of(rules_.begin(), rules_.end(),
                       [when](const HideRule& r) { return r.When == when; });
}

void HideRulesEngine::UpdateWatch() {
    if (!Any(kWhenAppears) && !Any(kWhenMinimized) && launches_.empty()) {
        pending_.clear();
        if (watching_) watching_->Uninstall();
        watching_ = nullptr;
        return;
    }
    if (!watching_ && Sys().winEvents) {
        watching_ = Sys().winEvents;
        watching_->Install(this);
    }
    if (watching_) watching_->WatchMinimize(Any(kWhenMinimized));
}

bool HideRulesEngine::WatchLaunch(std::unique_ptr<IProcessGroup> group, WinHandle command,
                                  bool toTray, std::function<void(WinHandle)> told) {
    if (!group) return false;
    DropEndedLaunches();
    if (launches_.size() >= kMaxLaunches) return false;
    launches_.push_back(Launch{std::move(group), command, toTray, 0, std::move(told)});
    UpdateWatch();
    // Without the events nothing would tell us about its windows.
    if (!watching_) {
        launches_.pop_back();
        return false;
    }
    // The process is started suspended and told here before it runs: it has no window yet.
    launches_.back().until = watching_->NowMs() + kLaunchWatchMs;
    ArmTimer();
    return true;
}

void HideRulesEngine::DropEndedLaunches() {
    const std::uint64_t now = watching_ ? watching_->NowMs() : 0;
    std::erase_if(launches_, [&](Launch& l) {
        const bool ended = !l.group->Running();
        if (!ended && l.until > now && Sys().inspector->IsWindow(l.command)) return false;
        // Told only that the program ended (a posted message): when time runs out the command
        // says so itself.
        if (ended && l.told) l.told(0);
        return true;
    });
}

std::size_t HideRulesEngine::LaunchOf(WinHandle window) {
    std::size_t i = 0;
    if (launches_.empty() || !Sys().processes) return i;
    const std::uint32_t pid = Sys().processes->ProcessIdOf(window);
    while (i < launches_.size() && (pid == 0 || !launches_[i].group->Contains(pid))) ++i;
    return i;
}

bool HideRulesEngine::Consider(WinHandle window, const std::vector<std::size_t>& rules) {
    if (window == 0 || window == owner_) return true;
    if (!PassesListingRules(window)) return false;
    auto& in = *Sys().inspector;
    const std::size_t launch = LaunchOf(window);
    if (launch < launches_.size() && in.ClassNameOf(window) == u"ConsoleWindowClass") {
        const Pending* p = FindPending(window);
        if (!p || watching_->NowMs() < p->created + kConsoleSettleMs) return false;
    }
    const Text title = in.WindowText(window);
    Text program;
    bool programRead = false;
    std::vector<std::size_t> matched;
    for (std::size_t i : rules) {
        if (i >= rules_.size() || rules_[i].When != kWhenAppears || Contains(handled_[i], window))
            continue;
        if (!rules_[i].Program.empty() && !programRead) {
            program = in.ProgramPath(window);
            programRead = true;
        }
        if (RuleMatches(rules_[i], program, title)) matched.push_back(i);
    }
    if (matched.empty() && launch == launches_.size()) return true;
    // Every rule that names the window has had its turn: shown again by the user, it stays.
    // Not every system reports destruction (Wine does not), so closed windows are dropped here,
    // when a rule acts, which keeps the lists as short as the windows that are still open.
    for (auto& list : handled_) std::erase_if(list, [&in](WinHandle w) { return !in.IsWindow(w); });
    for (std::size_t i : matched) handled_[i].push_back(window);
    if (launch < launches_.size()) {
        // The user asked for this window by name, and how: that comes before any rule.
        Launch started = std::move(launches_[launch]);
        launches_.erase(launches_.begin() + static_cast<std::ptrdiff_t>(launch));
        if (started.toTray)
            HideWindowToTray(window, owner_);
        else
            HideWindow(window, true);
        if (started.told) started.told(window);
        UpdateWatch();
        return true;
    }
    Act(window, rules_[matched.front()].Action);
    return true;
}

void HideRulesEngine::Act(WinHandle window, std::uint32_t action) {
    if (action == kRuleHideToTray)
        HideWindowToTray(window, owner_);
    else
        HideWindow(window, true);
}

bool HideRulesEngine::Names(const HideRule& rule, WinHandle window) {
    auto& in = *Sys().inspector;
    return RuleMatches(rule, rule.Program.empty() ? Text() : in.ProgramPath(window),
                       in.WindowText(window));
}

std::size_t HideRulesEngine::RuleFor(WinHandle window, std::uint32_t when) {
    std::size_t i = 0;
    if (window == owner_ || !PassesListingRules(window)) return rules_.size();
    while (i < rules_.size() && (rules_[i].When != when || !Names(rules_[i], window))) ++i;
    return i;
}

ClickRuleTest HideRulesEngine::ClickRules() const {
    std::vector<HideRule> rules;
    for (const HideRule& r : rules_)
        if (r.When != kWhenAppears) rules.push_back(r);
    if (rules.empty()) return {};
    return [rules = std::move(rules)](WinHandle window, std::uint32_t when) {
        auto& in = *Sys().inspector;
        Text title, program;
        bool read = false;
        for (const HideRule& r : rules) {
            if (r.When != when) continue;
            // Read once, and only for a window a rule may name: the caption button was hit.
            if (!read) {
                title = in.WindowText(window);
                program = in.ProgramPath(window);
                read = true;
            }
            if (RuleMatches(r, program, title)) return true;
        }
        return false;
    };
}

void HideRulesEngine::ButtonClicked(WinHandle window, std::uint32_t when) {
    // The rules may have changed since the hook saw the click: asked again here.
    if (const std::size_t i = RuleFor(window, when); i < rules_.size())
        Act(window, rules_[i].Action);
}

void HideRulesEngine::WindowMinimized(WinHandle window) noexcept {
    Guard(&HideRulesEngine::WindowMinimizedImpl, window);
}

void HideRulesEngine::WindowMinimizedImpl(WinHandle window) {
    // Hidden minimised, it is shown again restored: showing puts it back in its normal state.
    ButtonClicked(window, kWhenMinimized);
}

bool HideRulesEngine::ToggleProgram(std::size_t rule) {
    if (rule >= rules_.size()) return false;
    const HideRule& r = rules_[rule];
    auto& sys = Sys();
    // The newest window of it that was hidden and is hidden still.
    for (int i = HiddenWindows.Count() - 1; i >= 0; --i) {
        const WinHandle w = HiddenWindows.Items(i).Handle;
        if (!sys.inspector->IsWindow(w) || sys.inspector->IsWindowVisible(w) || !Names(r, w))
            continue;
        RestoreWindowFromTray(w, owner_);
        ForgetHiddenWindow(w);
        sys.foreground->SetForegroundWindow(w);
        return true;
    }
    const WinHandle front = sys.foreground->GetForegroundWindow();
    const WinHandle root = front ? sys.inspector->GetRootOwner(front) : 0;
    if (root && root != owner_ && PassesListingRules(root) && Names(r, root)) {
        Act(root, r.Action);
        return true;
    }
    WinHandle visible = 0;
    sys.enumerator->EnumWindows([&](WinHandle w) {
        if (w != owner_ && PassesListingRules(w) && Names(r, w)) visible = w;
        return visible == 0;
    });
    if (visible) return sys.foreground->SetForegroundWindow(visible), true;
    // A full path (a drive or a share) says which program to start; a bare name does not.
    const bool fullPath = r.Program.size() > 2 && (r.Program[1] == u':' || r.Program[0] == u'\\');
    return fullPath && sys.processes && sys.processes->Start(r.Program);
}

void HideRulesEngine::Forget(WinHandle window) {
    for (auto& list : handled_) std::erase(list, window);
}

void HideRulesEngine::WindowCreated(WinHandle window) noexcept {
    Guard(&HideRulesEngine::WindowCreatedImpl, window);
}

void HideRulesEngine::WindowCreatedImpl(WinHandle window) {
    if (!Watching()) return;
    // A new window, even under a handle a closed one had: a new appearance.
    Forget(window);
    AddPending(window);
    ArmTimer();
}

void HideRulesEngine::WindowShown(WinHandle window) noexcept {
    Guard(&HideRulesEngine::WindowShownImpl, window);
}

void HideRulesEngine::WindowShownImpl(WinHandle window) {
    if (!Watching()) return;
    if (Consider(window, AllRules()))
        ErasePending(window);
    else if (!FindPending(window))
        AddPending(window);
    ArmTimer();
}

void HideRulesEngine::WindowDestroyed(WinHandle window) noexcept {
    Guard(&HideRulesEngine::WindowDestroyedImpl, window);
}

void HideRulesEngine::WindowDestroyedImpl(WinHandle window) {
    Forget(window);
    if (ErasePending(window)) ArmTimer();
}

void HideRulesEngine::Tick() noexcept { Guard(&HideRulesEngine::TickImpl, 0); }

void HideRulesEngine::TickImpl(WinHandle) {
    if (!watching_) return;
    DropEndedLaunches();
    UpdateWatch();
    if (!watching_) return;
    const std::uint64_t now = watching_->NowMs();
    std::vector<WinHandle> due;
    for (const Pending& p : pending_)
        if (p.created + kChecksMs[p.next] <= now) due.push_back(p.window);
    for (WinHandle w : due) {
        if (!FindPending(w)) continue;
        if (!Sys().inspector->IsWindow(w) || Consider(w, AllRules())) {
            ErasePending(w);
            continue;
        }
        Pending* p = FindPending(w);  // acting may have run a message loop
        if (!p) continue;
        // Skip looks that are already past, so a late timer does not look several times at once.
        while (p->next < std::size(kChecksMs) && p->created + kChecksMs[p->next] <= now) ++p->next;
        if (p->next == std::size(kChecksMs)) ErasePending(w);
    }
    DropEndedLaunches();
    UpdateWatch();
    ArmTimer();
}

void HideRulesEngine::ArmTimer() {
    if (!watching_) return;
    if (pending_.empty() && launches_.empty()) {
        watching_->KillTimer();
        return;
    }
    const std::uint64_t now = watching_->NowMs();
    std::uint64_t next = UINT64_MAX;
    for (const Pending& p : pending_) next = std::min(next, p.created + kChecksMs[p.next]);
    for (const Launch& l : launches_)
        next = std::min(next, std::min(l.until, now + kLaunchCheckMs));
    watching_->SetTimer(static_cast<std::uint32_t>(next > now ? next - now : 0));
}

}  // namespace oxm
