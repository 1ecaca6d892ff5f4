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

// The rule dialog: its texts, its fields and what OK, Cancel and "Pick window..." do. Its
// window (forms/win32/RuleDialog) shows the fields and hands back what the user typed and chose.
class TRuleDialog {
  public:
    static constexpr char16_t Caption[] = u"Hide rule";
    static constexpr char16_t ProgramLabel[] = u"&Program file:";
    static constexpr char16_t TitleLabel[] = u"&Title contains:";
    static constexpr char16_t ActionLabel[] = u"&Action:";
    static constexpr char16_t WhenLabel[] = u"&When:";
    static constexpr char16_t HotKeyLabel[] = u"&Hotkey:";
    // What a close rule cannot catch: those close the window without a click on its button.
    static constexpr char16_t CloseNote[] =
        u"Alt+F4, its own Exit and the taskbar's \"Close window\" still close it.";
    static constexpr char16_t PickCaption[] = u"Pic&k window...";
    static constexpr char16_t OkCaption[] = u"OK";
    static constexpr char16_t CancelCaption[] = u"Cancel";
    // The only item of an empty pick list, greyed.
    static constexpr char16_t NoWindows[] = u"(no windows)";
    static constexpr char16_t MsgRuleNeedsProgramOrTitle[] =
        u"Give a program file, a title text, or both.";
    // How much of a title the pick list shows.
    static constexpr std::size_t kPickTitleLength = 60;

    explicit TRuleDialog(const HideRule& rule);

    // What the edit boxes and the action list hold; the window keeps them up to date. The
    // boxes take at most kMaxRuleProgram and kMaxRuleTitle characters.
    Text Program;
    Text Title;
    int ActionIndex = 0;  // into Actions()
    int WhenIndex = 0;    // the rule's When
    std::uint16_t HotKey = 0;
    static std::vector<Text> Actions();
    // Whether a key may be the rule's: not another rule's, not a main key, not another
    // program's. Set by the rules page while its dialog is open.
    static inline std::function<bool(std::uint16_t)> KeyFree;

    // "Pick window...": the windows of the visible list, read afresh, and their labels in the
    // list (the title cut short, then the program in brackets).
    const std::vector<PickableWindow>& LoadPickList();
    static Text PickLabel(const PickableWindow& w);
    // Takes the program and title of the pick list's window i; false for no such window.
    bool PickWindow(std::size_t i);

    // OK: true when the fields make a rule that can be stored, and Result() is that rule;
    // otherwise the program's warning says what is missing and the dialog stays open.
    bool Accept();
    HideRule Result() const;

  private:
    std::vector<PickableWindow> picks_;
};

class TRulesPage {
  public:
    explicit TRulesPage(TFrmOxmereMain& form) : form_(form) {}
    TRulesPage(const TRulesPage&) = delete;
    TRulesPage& operator=(const TRulesPage&) = delete;

    ui::TLabel lblRules{"lblRules"};  // names the list, for screen readers too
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
    static const char16_t* WhenText(std::uint32_t when);
    // The ids the rules' keys are registered under, the rule's index added; far from the ids
    // the main keys take from their atoms.
    static constexpr int kRuleKeyId = 0xA000;
    // A key pressed (WM_HOTKEY's modifiers and key): true when it was a rule's.
    bool HotKeyPressed(std::uint32_t modifiers, std::uint16_t key);
    static constexpr char16_t MsgNoWindowMatches[] = u"No window matches the rule";
    // The windows of the visible list, with their full titles and program names.
    static std::vector<PickableWindow> PickableWindows();

  private:
    void ShowRows(int selected);
    void SelectionChanged();
    void Apply();
    bool KeyFree(std::uint16_t code, std::size_t self);
    bool EditWithDialog(HideRule& rule, std::size_t self);
    // False once the stored rules could not be read: nothing is written under them.
    bool Saveable();
    TFrmOxmereMain& form_;
    std::vector<StoredHideRule> rules_;
    bool readable_ = true;
    bool clickRules_ = false;   // the mouse hook was last given rules that act on clicks
    std::size_t keysHeld_ = 0;  // rule keys registered: ids kRuleKeyId and on
};

}  // namespace oxm
