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
int HideMatching(TFrmOxmereMain& form, const remote::Command& c) {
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
    }
    return Outcome(acted);
}

int ShowMatching(TFrmOxmereMain& form, const remote::Command& c) {
    std::vector<WinHandle> targets;
    for (WinHandle w : Handles(HiddenWindows))
        if (Matches(c, w)) targets.push_back(w);
    for (WinHandle w : targets) RestoreWindowFromTray(w, form.Handle());
    return Outcome(targets.size());
}

void AppendClean(Text& out, const Text& t) {
    for (char16_t ch : t) out.push_back(ch < 32 || ch == 0x7F ? u' ' : ch);
}

void AppendLines(Text& out, char16_t state, const TWindowsList& list) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    auto& in = *Sys().inspector;
    // The menu puts each window above the one listed before it.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TQvWindow& r = list.Items(i);
        const bool open = in.IsWindow(r.Handle);
        out.push_back(state);
        out.push_back(u'\t');
        for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(r.Handle >> shift) & 0xF]);
        out.push_back(u'\t');
        if (open) AppendClean(out, FileNameOf(in.ProgramPath(r.Handle)));
        out.push_back(u'\t');
        AppendClean(out, open ? in.WindowText(r.Handle) : r.Caption);
        out += u"\r\n";
    }
}
}  // namespace

Text ListWindows() {
    RefreshVisibleWindows();
    Text out;
    AppendLines(out, u'V', VisibleWindows);
    AppendLines(out, u'H', HiddenWindows);
    return out;
}

CommandOutcome ExecuteCommand(TFrmOxmereMain& form, const remote::Command& c,
                              std::function<void(WinHandle)> runHidden) {
    CommandOutcome outcome;
    switch (c.verb) {
        case Verb::Hide:
        case Verb::Tray:
            outcome.exitCode = HideMatching(form, c);
            break;
        case Verb::Show:
            outcome.exitCode = ShowMatching(form, c);
            break;
        case Verb::HideAll: {
            RefreshVisibleWindows();
            const std::vector<WinHandle> before = Handles(VisibleWindows);
            HideAllVisibleWindows();
            outcome.exitCode = Outcome(std::count_if(before.begin(), before.end(), IsHidden));
            // The menu's toggle offers the other way next.
            if (form.HideAllWindows1) form.HideAllWindows1->Tag = 0;
            break;
        }
        case Verb::ShowAll: {
            const std::size_t hidden = Handles(HiddenWindows).size();
            RestoreAllHiddenWindows();
            outcome.exitCode = Outcome(hidden);
            if (form.HideAllWindows1) form.HideAllWindows1->Tag = 1;
            break;
        }
        case Verb::List:
            outcome.output = ListWindows();
            outcome.exitCode = remote::kExitDone;
            break;
        case Verb::Run: {
            auto group = Sys().processes ? Sys().processes->HoldStarted(c.processId, c.replyWindow)
                                         : nullptr;
            outcome.refused = !group;
            if (form.RulesPage.Engine.WatchLaunch(std::move(group), c.replyWindow, c.toTray,
                                                  std::move(runHidden)))
                outcome.exitCode = remote::kExitDone;
            break;
        }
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
