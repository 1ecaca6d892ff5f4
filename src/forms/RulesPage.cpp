/*
 * Keeps the rules page's list, the stored rules and the hiding engine in step. Load reads the
 * store once. Add, Edit and Remove each check Saveable, write only the one changed rule to the
 * store, update rules_, redraw the list with ShowRows and then call Apply. Apply gives the engine
 * the plain rules, refreshes the minimise-button mouse hook and registers one hotkey id per rule,
 * so rule i always owns id kRuleKeyId + i. KeyFree and HotKeyPressed depend on rules_ and
 * Engine.Rules() keeping that same order.
 */
#include "forms/RulesPage.h"

#include "forms/MainForm.h"
#include "platform/Platform.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "settings/AppTexts.h"
#include "settings/HotKeyTable.h"
#include "ui/Application.h"

namespace oxm {

// Each control gets the page as parent and its bounds, and is appended to the form's control list
// in the order it is placed here.
void TRulesPage::Place(ui::TControl& page, std::vector<ui::TControl*>& controls) {
    auto place = [&](ui::TControl& c, int l, int t, int w, int h) {
        c.Parent = &page;
        c.SetBounds(l, t, w, h);
        controls.push_back(&c);
    };
    // Under the minimise-button option, within the page's 283 x 204.
    // The label comes right before the list: that is how a screen reader finds its name.
    place(lblRules, 10, 64, 259, 13);
    lblRules.SetCaption(u"Hide rules:");
    place(lvRules, 10, 78, 259, 90);
    // The column widths add up to 236, which leaves room inside the list's 259 pixels.
    lvRules.Columns = {{u"Program", 72}, {u"Title text", 60}, {u"Action", 60}, {u"When", 44}};
    lvRules.OnDblClick = [this] { BtnEditRuleClick(); };
    lvRules.OnSelectItem = [this] { SelectionChanged(); };
    // The Delete key removes the selected rule just as the Remove button does.
    lvRules.OnDeleteKey = [this] { BtnRemoveRuleClick(); };
    // The three buttons start at 10, 102 and 194 and are 75 wide, so the last one ends at 269, the
    // list's right edge (10 + 259).
    place(BtnAddRule, 10, 174, 75, 23);
    BtnAddRule.SetCaption(u"Add...");
    BtnAddRule.OnClick = [this] { BtnAddRuleClick(); };
    place(BtnEditRule, 102, 174, 75, 23);
    BtnEditRule.SetCaption(u"Edit...");
    BtnEditRule.OnClick = [this] { BtnEditRuleClick(); };
    place(BtnRemoveRule, 194, 174, 75, 23);
    BtnRemoveRule.SetCaption(u"Remove");
    BtnRemoveRule.OnClick = [this] { BtnRemoveRuleClick(); };
}

void TRulesPage::AddComponents(std::vector<ui::TComponent*>& components) {
    components.insert(components.end(),
                      {&lblRules, &lvRules, &BtnAddRule, &BtnEditRule, &BtnRemoveRule});
}

// Any value other than kRuleHideToTray reads as plain "Hide".
const char16_t* TRulesPage::ActionText(std::uint32_t action) {
    return action == kRuleHideToTray ? u"Hide to system tray" : u"Hide";
}

// Any When value other than closed or minimised reads as "Appears".
const char16_t* TRulesPage::WhenText(std::uint32_t when) {
    return when == kWhenClosed      ? u"Close button clicked"
           : when == kWhenMinimized ? u"Minimised"
                                    : u"Appears";
}

// When the store cannot be read, readable_ becomes false and Saveable then blocks every later
// write. The status bar shows the unreadable message rather than the list of skipped rules.
void TRulesPage::Load() {
    StoredHideRules stored = LoadHideRules();
    rules_ = std::move(stored.Rules);
    readable_ = !stored.Unreadable;
    if (!readable_)
        form_.StatusBar1.SetPanelText(MsgRulesUnreadable);
    else if (!stored.Skipped.empty())
        form_.StatusBar1.SetPanelText(RulesSkippedText(stored.Skipped));
    // Selects the first row, or no row (-1) when there are no rules.
    ShowRows(rules_.empty() ? -1 : 0);
    // Apply runs even with no rules, so the engine, the hook and the keys all match what was
    // loaded.
    Apply();
}

void TRulesPage::ShowRows(int selected) {
    // Rows are built in rules_ order, so a list row index is also an index into rules_; Edit and
    // Remove rely on this.
    std::vector<std::vector<Text>> rows;
    for (const StoredHideRule& r : rules_)
        rows.push_back(
            {r.Rule.Program, r.Rule.Title, ActionText(r.Rule.Action), WhenText(r.Rule.When)});
    lvRules.SetRows(std::move(rows), selected);
    // The selection may have changed, so Edit and Remove are enabled or greyed again.
    SelectionChanged();
}

void TRulesPage::SelectionChanged() {
    const bool selected = lvRules.Selected() >= 0;
    BtnEditRule.SetEnabled(selected);
    BtnRemoveRule.SetEnabled(selected);
}

bool TRulesPage::Saveable() {
    if (readable_) return true;
    ui::Application().MessageBox(MsgRulesNotSaved, u"Warnning",
                                 ui::kMB_OK | ui::kMB_ICONWARNING | ui::kMB_TOPMOST);
    return false;
}

void TRulesPage::Apply() {
    Engine.SetOwner(form_.Handle());
    Engine.OnError = [](std::exception_ptr e) { ui::Application().HandleException(e); };
    std::vector<HideRule> rules;
    for (const StoredHideRule& r : rules_) rules.push_back(r.Rule);
    Engine.SetRules(rules);
    // The mouse hook runs only while the option or a rule needs it.
    const bool clicks = static_cast<bool>(Engine.ClickRules());
    if (clicks || clickRules_) form_.ApplyMinimizeButtonHook();
    clickRules_ = clicks;
    // The keys afresh: released, then each rule's taken again.
    auto& hotkeys = *Sys().hotkeys;
    const WinHandle owner = form_.Handle();
    // Keys are released from the top id down: with keysHeld_ 3, ids kRuleKeyId+2, +1 and +0 are
    // unregistered.
    for (; keysHeld_ > 0; --keysHeld_)
        hotkeys.UnregisterHotKey(owner, kRuleKeyId + static_cast<int>(keysHeld_) - 1);
    bool failed = false;
    for (const HideRule& r : rules) {
        const TVirtualKeyModifiers k = ShortCutToModifiers(r.HotKey);
        // A rule with no key registers nothing but still takes an id slot, so id kRuleKeyId + i
        // stays rule i's. A failed registration only sets failed; the count still rises.
        failed |=
            r.HotKey && !hotkeys.RegisterHotKey(owner, kRuleKeyId + static_cast<int>(keysHeld_),
                                                k.Modifiers, k.VirtualKey);
        ++keysHeld_;
    }
    // Failed keys produce one warning in total, not one per rule.
    if (failed)
        ui::Application().MessageBox(MsgHotKeyFailed, WarnningCaption, ui::kWarningBoxFlags);
}

bool TRulesPage::KeyFree(std::uint16_t code, std::size_t self) {
    // Code 0 means no key, and it is always free.
    if (code == 0) return true;
    const TVirtualKeyModifiers k = ShortCutToModifiers(code);
    for (const aHotKey& hk : HotKeys)
        if (hk.VirtualKey && hk.VirtualKey == k.VirtualKey &&
            static_cast<std::uint32_t>(hk.KeyModifiers) == k.Modifiers)
            return false;
    // The first rule that holds the code decides. The key is free only when that rule is the one
    // being edited. For a new rule, self is rules_.size(), which matches no rule.
    for (std::size_t i = 0; i < rules_.size(); ++i)
        if (rules_[i].Rule.HotKey == code) return i == self;  // its own key stays its own
    // Held by another program: a trial registration says so.
    auto& hotkeys = *Sys().hotkeys;
    // The trial uses kRuleKeyId - 1, an id no rule takes, and releases it at once.
    const int probe = kRuleKeyId - 1;
    if (!hotkeys.RegisterHotKey(form_.Handle(), probe, k.Modifiers, k.VirtualKey)) return false;
    hotkeys.UnregisterHotKey(form_.Handle(), probe);
    return true;
}

bool TRulesPage::EditWithDialog(HideRule& rule, std::size_t self) {
    // The static hook exists only while this dialog is open. It is cleared afterwards so a later
    // dialog does not test against this self index.
    TRuleDialog::KeyFree = [this, self](std::uint16_t code) { return KeyFree(code, self); };
    const bool ok = EditRule(rule);
    TRuleDialog::KeyFree = nullptr;
    return ok;
}

bool TRulesPage::HotKeyPressed(std::uint32_t modifiers, std::uint16_t key) {
    // The search runs over the engine's rules, whose indexes are the ones ToggleProgram takes. The
    // first rule whose key matches the modifiers and key wins.
    const auto& rules = Engine.Rules();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const TVirtualKeyModifiers k = ShortCutToModifiers(rules[i].HotKey);
        if (!rules[i].HotKey || k.Modifiers != modifiers || k.VirtualKey != key) continue;
        // When no window matches, a balloon says so; if the balloon cannot be shown, the status
        // bar does. The key still counts as handled.
        if (!Engine.ToggleProgram(i) &&
            !form_.TrayIcon1.ShowBalloonHint(form_.TrayIcon1.Hint, MsgNoWindowMatches))
            form_.StatusBar1.SetPanelText(MsgNoWindowMatches);
        return true;
    }
    return false;
}

void TRulesPage::BtnAddRuleClick() {
    HideRule rule;
    // Saveable comes first so an unreadable store warns before the dialog opens. The self index
    // rules_.size() belongs to no existing rule.
    if (!Saveable() || !EditRule || !EditWithDialog(rule, rules_.size()) || !IsValidHideRule(rule))
        return;
    // The store key AddHideRule returns is kept with the rule, so later edits and removals reach
    // the same record.
    const Text key = AddHideRule(rule);
    rules_.push_back({key, rule});
    ShowRows(static_cast<int>(rules_.size()) - 1);
    Apply();
}

void TRulesPage::BtnEditRuleClick() {
    const int row = lvRules.Selected();
    // Without a valid selection or an EditRule hook, the method returns before Saveable can warn.
    if (row < 0 || row >= static_cast<int>(rules_.size()) || !EditRule || !Saveable()) return;
    HideRule rule = rules_[static_cast<std::size_t>(row)].Rule;
    if (!EditWithDialog(rule, static_cast<std::size_t>(row)) || !IsValidHideRule(rule)) return;
    StoredHideRule& stored = rules_[static_cast<std::size_t>(row)];
    // An unchanged rule writes nothing and skips Apply.
    if (rule == stored.Rule) return;
    WriteHideRule(stored.Key, rule);
    stored.Rule = rule;
    ShowRows(row);
    Apply();
}

void TRulesPage::BtnRemoveRuleClick() {
    const int row = lvRules.Selected();
    if (row < 0 || row >= static_cast<int>(rules_.size()) || !Saveable()) return;
    DeleteHideRule(rules_[static_cast<std::size_t>(row)].Key);
    rules_.erase(rules_.begin() + row);
    // The row that took the removed one's place is selected. If the removed row was the last, the
    // new last row is selected instead: removing row 2 of 3 selects row 1, and removing the only
    // rule selects -1.
    ShowRows(row < static_cast<int>(rules_.size()) ? row : static_cast<int>(rules_.size()) - 1);
    Apply();
}

// Any action other than kRuleHideToTray maps to index 0. WhenIndex holds the When value itself.
TRuleDialog::TRuleDialog(const HideRule& rule)
    : Program(rule.Program),
      Title(rule.Title),
      ActionIndex(rule.Action == kRuleHideToTray ? 1 : 0),
      WhenIndex(static_cast<int>(rule.When)),
      HotKey(rule.HotKey) {}

std::vector<Text> TRuleDialog::Actions() {
    return {TRulesPage::ActionText(kRuleHide), TRulesPage::ActionText(kRuleHideToTray)};
}

const std::vector<PickableWindow>& TRuleDialog::LoadPickList() {
    // picks_ keeps the list, so the indexes PickWindow receives match the labels the window shows.
    picks_ = TRulesPage::PickableWindows();
    return picks_;
}

Text TRuleDialog::PickLabel(const PickableWindow& w) {
    // A title of 100 characters shows its first 60 (kPickTitleLength). The program name in
    // brackets is added only when it is known.
    Text label = w.Title.substr(0, kPickTitleLength);
    if (!w.Program.empty()) label += u"  (" + w.Program + u")";
    return label;
}

bool TRuleDialog::PickWindow(std::size_t i) {
    if (i >= picks_.size()) return false;
    // The fields are cut to the lengths the edit boxes accept.
    Program = picks_[i].Program.substr(0, kMaxRuleProgram);
    Title = picks_[i].Title.substr(0, kMaxRuleTitle);
    return true;
}

HideRule TRuleDialog::Result() const {
    // ActionIndex 1 means hide to tray; any other index means plain hide.
    return HideRule{Program, Title, ActionIndex == 1 ? kRuleHideToTray : kRuleHide,
                    static_cast<std::uint32_t>(WhenIndex), HotKey};
}

bool TRuleDialog::Accept() {
    // The key check runs first. When KeyFree is unset, that is, the dialog was not opened through
    // the rules page, the check is skipped.
    if (HotKey && KeyFree && !KeyFree(HotKey)) {
        ui::Application().MessageDlgWarning(MsgHotKeyFailed);
        return false;
    }
    if (IsValidHideRule(Result())) return true;
    ui::Application().MessageBox(MsgRuleNeedsProgramOrTitle, WarnningCaption, ui::kWarningBoxFlags);
    return false;
}

std::vector<PickableWindow> TRulesPage::PickableWindows() {
    // The visible list is refreshed first, so the pick list shows the windows that are open now.
    RefreshVisibleWindows();
    std::vector<PickableWindow> out;
    auto& in = *Sys().inspector;
    for (int i = 0; i < VisibleWindows.Count(); ++i) {
        const WinHandle w = VisibleWindows.Items(i).Handle;
        out.push_back({w, FileNameOf(in.ProgramPath(w)), in.WindowText(w)});
    }
    return out;
}

}  // namespace oxm
