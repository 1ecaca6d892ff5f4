#include "forms/RulesPage.h"

#include "forms/MainForm.h"
#include "platform/Platform.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "settings/AppTexts.h"
#include "ui/Application.h"

namespace oxm {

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
    lvRules.Columns = {{u"Program", 72}, {u"Title text", 60}, {u"Action", 104}};
    lvRules.OnDblClick = [this] { BtnEditRuleClick(); };
    lvRules.OnSelectItem = [this] { SelectionChanged(); };
    lvRules.OnDeleteKey = [this] { BtnRemoveRuleClick(); };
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

const char16_t* TRulesPage::ActionText(std::uint32_t action) {
    return action == kRuleHideToTray ? u"Hide to system tray" : u"Hide";
}

void TRulesPage::Load() {
    StoredHideRules stored = LoadHideRules();
    rules_ = std::move(stored.Rules);
    readable_ = !stored.Unreadable;
    if (!readable_)
        form_.StatusBar1.SetPanelText(MsgRulesUnreadable);
    else if (!stored.Skipped.empty())
        form_.StatusBar1.SetPanelText(RulesSkippedText(stored.Skipped));
    ShowRows(rules_.empty() ? -1 : 0);
    Apply();
}

void TRulesPage::ShowRows(int selected) {
    std::vector<std::vector<Text>> rows;
    for (const StoredHideRule& r : rules_)
        rows.push_back({r.Rule.Program, r.Rule.Title, ActionText(r.Rule.Action)});
    lvRules.SetRows(std::move(rows), selected);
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
}

void TRulesPage::BtnAddRuleClick() {
    HideRule rule;
    if (!Saveable() || !EditRule || !EditRule(rule) || !IsValidHideRule(rule)) return;
    const Text key = AddHideRule(rule);
    rules_.push_back({key, rule});
    ShowRows(static_cast<int>(rules_.size()) - 1);
    Apply();
}

void TRulesPage::BtnEditRuleClick() {
    const int row = lvRules.Selected();
    if (row < 0 || row >= static_cast<int>(rules_.size()) || !EditRule || !Saveable()) return;
    HideRule rule = rules_[static_cast<std::size_t>(row)].Rule;
    if (!EditRule(rule) || !IsValidHideRule(rule)) return;
    StoredHideRule& stored = rules_[static_cast<std::size_t>(row)];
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
    ShowRows(row < static_cast<int>(rules_.size()) ? row : static_cast<int>(rules_.size()) - 1);
    Apply();
}

TRuleDialog::TRuleDialog(const HideRule& rule)
    : Program(rule.Program),
      Title(rule.Title),
      ActionIndex(rule.Action == kRuleHideToTray ? 1 : 0) {}

std::vector<Text> TRuleDialog::Actions() {
    return {TRulesPage::ActionText(kRuleHide), TRulesPage::ActionText(kRuleHideToTray)};
}

const std::vector<PickableWindow>& TRuleDialog::LoadPickList() {
    picks_ = TRulesPage::PickableWindows();
    return picks_;
}

Text TRuleDialog::PickLabel(const PickableWindow& w) {
    Text label = w.Title.substr(0, kPickTitleLength);
    if (!w.Program.empty()) label += u"  (" + w.Program + u")";
    return label;
}

bool TRuleDialog::PickWindow(std::size_t i) {
    if (i >= picks_.size()) return false;
    Program = picks_[i].Program.substr(0, kMaxRuleProgram);
    Title = picks_[i].Title.substr(0, kMaxRuleTitle);
    return true;
}

HideRule TRuleDialog::Result() const {
    return HideRule{Program, Title, ActionIndex == 1 ? kRuleHideToTray : kRuleHide};
}

bool TRuleDialog::Accept() {
    if (IsValidHideRule(Result())) return true;
    ui::Application().MessageBox(MsgRuleNeedsProgramOrTitle, WarnningCaption, ui::kWarningBoxFlags);
    return false;
}

std::vector<PickableWindow> TRulesPage::PickableWindows() {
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
