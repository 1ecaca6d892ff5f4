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
        if (IsHidden(*it)) ++acted;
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
    return Outcome(targets.size());
}

struct Line {
    char16_t state;
    WinHandle handle;
    Text program, title;
};

void AppendClean(Text& out, const Text& t, std::size_t max = Text::npos) {
    for (char16_t ch : t.substr(0, max))
        out.push_back(ch < 32 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029 ? u' '
                                                                                            : ch);
}

void CollectLines(std::vector<Line>& lines, char16_t state, const TWindowsList& list) {
    auto& in = *Sys().inspector;
    // The menu puts each window above the one listed before it.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const WinHandle w = list.Items(i).Handle;
        if (in.IsWindow(w))
            lines.push_back({state, w, FileNameOf(in.ProgramPath(w)), in.WholeWindowText(w)});
    }
}
}  // namespace

Text ListWindows() {
    RefreshVisibleWindows();
    std::vector<Line> lines;
    CollectLines(lines, u'V', VisibleWindows);
    CollectLines(lines, u'H', HiddenWindows);
    // A window can be given a title of megabytes: rather than losing the whole list, the longest
    // titles are cut to the longest length at which it fits.
    constexpr std::size_t kFixed = 14;  // state, handle, three tabs, CR LF
    std::size_t fixed = 0, longest = 0;
    for (const Line& l : lines) {
        fixed += kFixed + l.program.size();
        longest = std::max(longest, l.title.size());
    }
    auto fits = [&](std::size_t cap) {
        std::size_t n = fixed;
        for (const Line& l : lines) n += std::min(l.title.size(), cap);
        return n <= remote::kMaxReplyText;
    };
    std::size_t cap = 0, high = fits(longest) ? 0 : longest;
    if (high == 0) cap = longest;
    while (cap < high) {
        const std::size_t mid = cap + (high - cap + 1) / 2;
        if (fits(mid))
            cap = mid;
        else
            high = mid - 1;
    }

    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    Text out;
    for (const Line& l : lines) {
        out.push_back(l.state);
        out.push_back(u'\t');
        for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(l.handle >> shift) & 0xF]);
        out.push_back(u'\t');
        AppendClean(out, l.program);
        out.push_back(u'\t');
        AppendClean(out, l.title, cap);
        out += u"\r\n";
    }
    return out;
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
            HideAllVisibleWindows(working);
            outcome.exitCode = Outcome(std::count_if(before.begin(), before.end(), IsHidden));
            // The menu's toggle offers the other way next.
            if (form.HideAllWindows1) form.HideAllWindows1->Tag = 0;
            break;
        }
        case Verb::ShowAll: {
            // A window closed while hidden is not shown by this.
            const std::vector<WinHandle> hidden = Handles(HiddenWindows);
            auto& in = *Sys().inspector;
            const auto shown = std::count_if(hidden.begin(), hidden.end(),
                                             [&](WinHandle w) { return in.IsWindow(w); });
            RestoreAllHiddenWindows(working);
            outcome.exitCode = Outcome(shown);
            if (form.HideAllWindows1) form.HideAllWindows1->Tag = 1;
            break;
        }
        case Verb::List:
            outcome.output = ListWindows();
            outcome.exitCode = remote::kExitDone;
            break;
        case Verb::Run:
            form.RulesPage.Engine.WatchLaunch(c.processId, c.toTray, std::move(runHidden));
            outcome.exitCode = remote::kExitDone;
            break;
        case Verb::Exit:
            outcome.exitAfterAnswer = true;
            outcome.exitCode = remote::kExitDone;
            break;
        case Verb::Ping:
            outcome.exitCode = remote::kExitDone;
            break;
        default:
            outcome.exitCode = remote::kExitBadCommandLine;
            break;
    }
    return outcome;
}

}  // namespace oxm
