#pragma once
// The rules on the "More" page: a list of the stored rules with Add, Edit and Remove, and the
// engine that applies them. Edited rules are stored one by one and take effect at once.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/HideRules.h"
#include "settings/RulesStore.h"
#include "ui/Components.h"

namespace oxm {

class TFrmOxmereMain;

// A window the rule dialog offers to take the program and title from.
struct PickableWindow {
    WinHandle Handle = 0;
    Text Program;  // its program file's name, empty when its process cannot be opened
    Text Title;
};

class TRulesPage {
public:
    explicit TRulesPage(TFrmOxmereMain& form) : form_(form) {}
    TRulesPage(const TRulesPage&) = delete;
    TRulesPage& operator=(const TRulesPage&) = delete;

    ui::TListView lvRules{"lvRules"};
    ui::TButton BtnAddRule{"BtnAddRule"};
    ui::TButton BtnEditRule{"BtnEditRule"};
    ui::TButton BtnRemoveRule{"BtnRemoveRule"};
    HideRulesEngine Engine;
    // Opens the rule dialog on the rule, modally; true when the user chose OK, and the rule
    // then holds what the dialog accepted. Set by the window layer.
    std::function<bool(HideRule& rule)> EditRule;

    // Puts the list and its buttons on the page, in the form's lists of controls and components.
    void Place(ui::TControl& page, std::vector<ui::TControl*>& controls);
    void AddComponents(std::vector<ui::TComponent*>& components);
    // At start: loads the stored rules, names the skipped ones in the status bar, and applies
    // the rules to the windows open now.
    void Load();
    void BtnAddRuleClick();
    void BtnEditRuleClick();
    void BtnRemoveRuleClick();

    const std::vector<StoredHideRule>& StoredRules() const { return rules_; }
    static const char16_t* ActionText(std::uint32_t action);
    // The windows of the visible list, with their full titles and program names.
    static std::vector<PickableWindow> PickableWindows();

private:
    void ShowRows(int selected);
    void SelectionChanged();
    void Apply();
    // False once the stored rules could not be read: nothing is written under them.
    bool Saveable();
    TFrmOxmereMain& form_;
    std::vector<StoredHideRule> rules_;
    bool readable_ = true;
};

}  // namespace oxm
