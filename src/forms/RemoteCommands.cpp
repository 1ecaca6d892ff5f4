/*
 * Carries out commands that arrive from outside against the program's window lists. Hide, tray and
 * show pick windows by program path and title through the hide-rule matcher. Each window is acted
 * on once, and only windows that end up in the hidden list count as hidden. List writes one
 * tab-separated line per live window and shortens titles when the reply would be too long. Run
 * hands a held process group to the rules engine. ExecuteCommand dispatches on the verb and
 * reports an exit code, any output and whether to exit after answering.
 */
#include "forms/RemoteCommands.h"

#include <algorithm>
#include <vector>

#include "engine/HideRules.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "forms/MainForm.h"
#include "platform/Platform.h"

namespace oxm {

namespace {
using remote::Verb;

bool Matches(const remote::Command& c, WinHandle w) {
    auto& in = *Sys().inspector;
    // The program path is asked for only when the command names a program; otherwise an empty text
    // goes to the matcher.
    const Text program = c.program.empty() ? Text{} : in.ProgramPath(w);
    return RuleMatches(HideRule{c.program, c.title, kRuleHide}, program, in.WindowText(w));
}

bool IsHidden(WinHandle w) {
    for (int i = 0; i < HiddenWindows.Count(); ++i)
        if (HiddenWindows.Items(i).Handle == w) return true;
    return false;
}

std::vector<WinHandle> Handles(const TWindowsList& list) {
    std::vector<WinHandle> out;
    // Keeps the first occurrence of each handle in list order, so a window held twice is acted on
    // and counted once.
    for (int i = 0; i < list.Count(); ++i)
        if (std::find(out.begin(), out.end(), list.Items(i).Handle) == out.end())
            out.push_back(list.Items(i).Handle);
    return out;
}

int Outcome(std::size_t acted) { return acted > 0 ? remote::kExitDone : remote::kExitNothing; }

// Hides the matching windows of the visible list, in the order hide-all takes them.
int HideMatching(TFrmOxmereMain& form, const remote::Command& c,
                 const std::function<void()>& working) {
    RefreshVisibleWindows();
    std::vector<WinHandle> targets;
    for (WinHandle w : Handles(VisibleWindows))
        if (Matches(c, w)) targets.push_back(w);
    std::size_t acted = 0;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (c.verb == Verb::Tray)
            HideWindowToTray(*it, form.Handle());
        else
            HideWindow(*it, true);
        // The check looks at the hidden list afterwards, so a window the hide did not take is not
        // counted.
        if (IsHidden(*it)) ++acted;
        // The progress callback runs once per target, whether or not the hide took.
        if (working) working();
    }
    return Outcome(acted);
}

int ShowMatching(TFrmOxmereMain& form, const remote::Command& c,
                 const std::function<void()>& working) {
    std::vector<WinHandle> targets;
    for (WinHandle w : Handles(HiddenWindows))
        if (Matches(c, w)) targets.push_back(w);
    for (WinHandle w : targets) {
        RestoreWindowFromTray(w, form.Handle());
        if (working) working();
    }
    // Counts every matching target without checking that the restore took.
    return Outcome(targets.size());
}

void AppendClean(Text& out, const Text& t, std::size_t max = Text::npos) {
    for (char16_t ch : t.substr(0, max))
        out.push_back(ch < 32 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029 ? u' '
                                                                                            : ch);
}

// Adds the lines of the list's windows that still exist, titles cut at `cap`, and counts them
// and their titles' lengths.
void AppendLines(Text& out, char16_t state, const TWindowsList& list, std::size_t cap,
                 std::size_t& lines, std::size_t& titles) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    auto& in = *Sys().inspector;
    // The menu puts each window above the one listed before it.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const WinHandle w = list.Items(i).Handle;
        if (!in.IsWindow(w)) continue;
        const Text title = in.WholeWindowText(w);
        ++lines;
        // Only the capped length counts, so a second pass can see how much room the titles took.
        titles += std::min(title.size(), cap);
        out.push_back(state);
        out.push_back(u'\t');
        // Writes the low 32 bits of the handle as eight upper-case hex digits, high nibble first;
        // 0x1A2B becomes "00001A2B".
        for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(w >> shift) & 0xF]);
        out.push_back(u'\t');
        AppendClean(out, FileNameOf(in.ProgramPath(w)));
        out.push_back(u'\t');
        AppendClean(out, title, cap);
        out += u"\r\n";
    }
}
}  // namespace

Text ListWindows() {
    RefreshVisibleWindows();
    Text out;
    // Runs at most twice: first without a cap, then with a cap if the first result is too long.
    for (std::size_t cap = Text::npos;;) {
        std::size_t lines = 0, titles = 0;
        AppendLines(out, u'V', VisibleWindows, cap, lines, titles);
        AppendLines(out, u'H', HiddenWindows, cap, lines, titles);
        // A window can be given a title of megabytes. Rather than lose the whole list, each
        // title then gets an equal share of the room the rest of the lines leave.
        const std::size_t rest = out.size() - titles;
        // Returns when the text fits, when it has already been capped, or when it would not fit
        // even with every title left out.
        if (out.size() <= remote::kMaxReplyText || cap != Text::npos ||
            rest > remote::kMaxReplyText)
            return out;
        // Here titles is more than 0, so lines is too. For example, a limit of 1000 with 400
        // characters outside the titles over 6 lines gives each title 100.
        cap = (remote::kMaxReplyText - rest) / lines;
        out.clear();
    }
}

CommandOutcome ExecuteCommand(TFrmOxmereMain& form, const remote::Command& c,
                              std::function<void(WinHandle)> runHidden,
                              const std::function<void()>& working) {
    CommandOutcome outcome;
    switch (c.verb) {
        case Verb::Hide:
        case Verb::Tray:
            outcome.exitCode = HideMatching(form, c, working);
            break;
        case Verb::Show:
            outcome.exitCode = ShowMatching(form, c, working);
            break;
        case Verb::HideAll: {
            RefreshVisibleWindows();
            const std::vector<WinHandle> before = Handles(VisibleWindows);
            HideAllVisibleWindows(&working);
            // Counts the windows listed before the hide that are now in the hidden list.
            outcome.exitCode = Outcome(std::count_if(before.begin(), before.end(), IsHidden));
            // The menu's toggle offers the other way next.
            if (form.HideAllWindows1) form.HideAllWindows1->Tag = 0;
            break;
        }
        case Verb::ShowAll: {
            // A window closed while hidden is not shown by this.
            const std::vector<WinHandle> hidden = Handles(HiddenWindows);
            auto& in = *Sys().inspector;
            // Counts the held windows that still exist before restoring them.
            const auto shown = std::count_if(hidden.begin(), hidden.end(),
                                             [&](WinHandle w) { return in.IsWindow(w); });
            RestoreAllHiddenWindows(&working);
            outcome.exitCode = Outcome(shown);
            if (form.HideAllWindows1) form.HideAllWindows1->Tag = 1;
            break;
        }
        case Verb::List:
            outcome.output = ListWindows();
            outcome.exitCode = remote::kExitDone;
            break;
        case Verb::Run: {
            auto group =
                Sys().processes ? Sys().processes->HoldStarted(c.processId, c.reply) : nullptr;
            // Without a process service, or when no group is held, the command is refused, but it
            // is still passed to WatchLaunch with a null group.
            outcome.refused = !group;
            if (form.RulesPage.Engine.WatchLaunch(std::move(group), c.reply, c.toTray,
                                                  std::move(runHidden)))
                outcome.exitCode = remote::kExitDone;
            break;
        }
        case Verb::Exit:
            // The command succeeds now; the exit itself is left to the caller, after the answer
            // has been sent.
            outcome.exitAfterAnswer = true;
            outcome.exitCode = remote::kExitDone;
            break;
        case Verb::Ping:
            outcome.exitCode = remote::kExitDone;
            break;
        default:
            // Any verb not handled above is reported as a bad command line.
            outcome.exitCode = remote::kExitBadCommandLine;
            break;
    }
    return outcome;
}

}  // namespace oxm
