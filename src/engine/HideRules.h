#pragma once
// Rules that hide chosen programs' windows as they appear.
//
// A rule names a program file (compared without case and without its folder, and without its
// extension when the rule gives none), a text the window's title contains (without case), or
// both. It acts on a window once per appearance: when the window first becomes visible and
// eligible (the listing rules), or when the rule
// itself is new (at start, or saved) and the window is already open. A window the rule acted
// on and the user showed again is left alone until it is closed; a new window that happens to
// get the same handle is a new appearance.
//
// New windows are noticed through window events (platform/WinEvents.h). A window is created
// before it is shown and titled, and where the system does not report the showing (Wine, for
// other processes' windows) nothing else tells us, so each new top-level window is looked at
// again a few times over about two seconds, until it is eligible, and then let go. The watch
// and its timer exist only while there are rules or programs started by /run to watch, and the
// timer only while windows are pending or such a watch has to run out: with nothing
// happening, nothing runs.
//
// A program started by /run is watched the same way: the first eligible window of its
// process, or of any process started from it, is hidden (to a tray icon of its own when asked),
// and the watch ends. The watch also ends, told as such, as soon as every process of the
// program has ended without a window; and after kLaunchWatchMs, or once the command that asked
// for it has gone. While such a watch runs, the timer looks at its processes every
// kLaunchCheckMs. A console window is not taken before it has stayed open for
// kConsoleSettleMs: the console of a launcher (cmd /c start ...) closes as soon as the
// launcher ends, and the program's own window comes after it.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/HideRule.h"
#include "platform/MouseHook.h"
#include "platform/Processes.h"
#include "platform/Types.h"
#include "platform/WinEvents.h"

namespace oxm {

// The file name of a path: what follows its last backslash or slash.
Text FileNameOf(const Text& path);
// Whether the rule names a window of this program file and title. A program named without an
// extension matches the file name without its extension. A rule that names neither matches
// nothing.
bool RuleMatches(const HideRule& rule, const Text& programPath, const Text& title);

class HideRulesEngine : public IWinEventSink {
  public:
    // After a window is created it is looked at these many milliseconds later, until it is
    // eligible; after the last look it is let go.
    static constexpr std::uint32_t kChecksMs[] = {50, 150, 300, 500, 800, 1200, 1600, 2000};

    HideRulesEngine() = default;
    ~HideRulesEngine() override;
    HideRulesEngine(const HideRulesEngine&) = delete;
    HideRulesEngine& operator=(const HideRulesEngine&) = delete;

    // The window that owns the per-window icons of "hide to system tray"; the program's own
    // main window, which no rule hides.
    void SetOwner(WinHandle owner) { owner_ = owner; }
    // Where an error raised while handling a window event or the timer goes: the event came
    // through a system callback, which nothing may cross. Without a sink it is dropped.
    std::function<void(std::exception_ptr)> OnError;

    // Takes a new list of rules. A rule equal to one already held keeps what it acted on;
    // every other rule is new and acts at once on the eligible windows already open. With
    // rules the window events are watched; without, the watch and the timer are removed.
    void SetRules(const std::vector<HideRule>& rules);
    const std::vector<HideRule>& Rules() const { return rules_; }

    // How long a started program is watched for its first window.
    static constexpr std::uint32_t kLaunchWatchMs = 30000;
    static constexpr std::uint32_t kLaunchCheckMs = 250;
    static constexpr std::uint32_t kConsoleSettleMs = 1500;
    // At most this many at once, so a flood of commands holds no more processes than that.
    static constexpr std::size_t kMaxLaunches = 32;
    // Watches the group for its first eligible window. `told` is told that window once it is
    // hidden, or 0 when the group ended without one. `command` is the window of the command
    // that waits for it: with it gone the watch has no one to tell. The group is one just
    // started and not yet running (CREATE_SUSPENDED): only windows that appear from now on are
    // looked at. False when kMaxLaunches watches wait already; watches whose command has gone
    // make room first.
    bool WatchLaunch(std::unique_ptr<IProcessGroup> group, WinHandle command, bool toTray,
                     std::function<void(WinHandle)> told);
    std::size_t LaunchCount() const { return launches_.size(); }

    // The first rule acting at `when` that names the window, or Rules().size(). Only windows
    // the listing rules allow are named.
    std::size_t RuleFor(WinHandle window, std::uint32_t when);
    // What the mouse hook asks on its own thread about a click on a caption button: a copy of
    // the rules that act on clicks, matched with what the window manager and the process list
    // say. Empty while no rule acts on a minimise or a close.
    ClickRuleTest ClickRules() const;
    // A click on the minimise (kWhenMinimized) or close (kWhenClosed) button that the mouse
    // hook swallowed: the window is hidden by the rule's action when a rule still names it.
    void ButtonClicked(WinHandle window, std::uint32_t when);
    // Rule i's key: shows the newest window of its program that was hidden, or hides the one
    // in front, or brings a visible one to the front, or starts the program when the rule
    // names it by its full path. False when there was nothing to act on and nothing started.
    bool ToggleProgram(std::size_t rule);

    // IWinEventSink; what a handler raises goes to OnError.
    void WindowMinimized(WinHandle window) noexcept override;
    void WindowCreated(WinHandle window) noexcept override;
    void WindowShown(WinHandle window) noexcept override;
    void WindowDestroyed(WinHandle window) noexcept override;
    void Tick() noexcept override;

    // For tests: the windows waiting for another look, and whether rule i acted on a window.
    std::size_t PendingCount() const { return pending_.size(); }
    bool Handled(std::size_t rule, WinHandle window) const;

  private:
    struct Launch {
        std::unique_ptr<IProcessGroup> group;
        WinHandle command = 0;
        bool toTray = false;
        std::uint64_t until = 0;
        std::function<void(WinHandle)> told;
    };
    struct Pending {
        WinHandle window = 0;
        std::uint64_t created = 0;
        std::size_t next = 0;  // index into kChecksMs
    };
    // Few windows at a time: plain lists, searched in turn.
    Pending* FindPending(WinHandle window);
    bool ErasePending(WinHandle window);
    void AddPending(WinHandle window);
    static bool Contains(const std::vector<WinHandle>& list, WinHandle window);
    void Guard(void (HideRulesEngine::*handler)(WinHandle), WinHandle window) noexcept;
    // Acts on the window when it is eligible; true when it was (acted on or not).
    bool Consider(WinHandle window, const std::vector<std::size_t>& rules);
    void Forget(WinHandle window);
    void Act(WinHandle window, std::uint32_t action);
    bool Names(const HideRule& rule, WinHandle window);
    void WindowMinimizedImpl(WinHandle window);
    void WindowCreatedImpl(WinHandle window);
    void WindowShownImpl(WinHandle window);
    void WindowDestroyedImpl(WinHandle window);
    void TickImpl(WinHandle);
    void ArmTimer();
    std::vector<std::size_t> AllRules() const;
    bool Any(std::uint32_t when) const;
    bool Watching() const { return watching_ && (Any(kWhenAppears) || !launches_.empty()); }
    // Installs the watch while there is something to watch, removes it when there is not.
    void UpdateWatch();
    // The launch the window's process belongs to, or launches_.size().
    std::size_t LaunchOf(WinHandle window);
    // Ends the watches that ran out, whose command has gone, or whose program has ended (and
    // tells those).
    void DropEndedLaunches();

    WinHandle owner_ = 0;
    std::vector<HideRule> rules_;
    std::vector<std::vector<WinHandle>> handled_;  // per rule
    std::vector<Pending> pending_;
    std::vector<Launch> launches_;
    IWinEvents* watching_ = nullptr;
};

}  // namespace oxm
