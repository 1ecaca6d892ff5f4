#include <gtest/gtest.h>

#include "hotkeys/ShortCut.h"
#include "settings/AppTexts.h"
#include "settings/HotKeyTable.h"
#include "unit/MainFormFixture.h"

namespace oxm::test {
namespace {

class RulesPageTest : public MainFormTest {
  protected:
    const Text kRules = Text(AppRegistryKey) + u"Rules\\";
    WinHandle AddNotepad() {
        fake::FakeWindow w;
        w.title = u"Untitled - Notepad";
        w.program = u"C:\\windows\\system32\\notepad.exe";
        return desk.Add(w);
    }
    void StoreRule(const Text& n, const Text& program, const Text& title, std::uint32_t action) {
        fp.registry.PutString(kRules + n, u"Program", program);
        fp.registry.PutString(kRules + n, u"Title", title);
        fp.registry.PutDword(kRules + n, u"Action", action);
    }
    // The dialog: answers OK with the given rule, or Cancel.
    void Answer(std::optional<HideRule> rule) {
        form->RulesPage.EditRule = [this, rule](HideRule& r) {
            edited.push_back(r);
            if (!rule) return false;
            r = *rule;
            return true;
        };
    }
    std::vector<HideRule> edited;
};

TEST_F(RulesPageTest, StoredRulesActAtStartAndBadOnesAreNamedOnce) {
    const WinHandle w = AddNotepad();
    const WinHandle other = desk.AddApp(u"Report - Writer");
    StoreRule(u"1", u"notepad.exe", u"", kRuleHideToTray);
    fp.registry.PutString(kRules + u"2", u"Program", u"writer.exe");
    fp.registry.PutDword(kRules + u"2", u"Action", 5);
    form->FormCreate();
    EXPECT_FALSE(desk.IsWindowVisible(w));
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, w));
    EXPECT_TRUE(desk.IsWindowVisible(other));
    EXPECT_EQ(form->StatusBar1.PanelText(), u"Rule 2 skipped: bad stored data");
    EXPECT_EQ(fp.registry.Dword(kRules + u"2", u"Action"), 5u);
    const auto& rows = form->RulesPage.lvRules.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              (std::vector<Text>{u"notepad.exe", u"", u"Hide to system tray", u"Appears"}));
    EXPECT_EQ(fp.winEvents.sink, &form->RulesPage.Engine);
}

TEST_F(RulesPageTest, WithoutRulesNothingWatches) {
    form->FormCreate();
    EXPECT_EQ(fp.winEvents.installs, 0);
    EXPECT_TRUE(form->RulesPage.lvRules.Rows().empty());
    EXPECT_EQ(form->StatusBar1.PanelText(), u"");
}

TEST_F(RulesPageTest, AddEditRemoveStoreAndApplyAtOnce) {
    form->FormCreate();
    auto& page = form->RulesPage;
    const WinHandle w = AddNotepad();

    Answer(std::nullopt);  // Cancel stores nothing
    page.BtnAddRuleClick();
    EXPECT_FALSE(fp.registry.HasKey(kRules + u"1"));
    Answer(HideRule{u"", u"", 0});  // an empty rule is never stored
    page.BtnAddRuleClick();
    EXPECT_FALSE(fp.registry.HasKey(kRules + u"1"));

    Answer(HideRule{u"notepad.exe", u"", kRuleHide});
    page.BtnAddRuleClick();
    EXPECT_EQ(fp.registry.String(kRules + u"1", u"Program"), u"notepad.exe");
    EXPECT_FALSE(desk.IsWindowVisible(w));
    EXPECT_EQ(page.lvRules.Selected(), 0);
    EXPECT_EQ(fp.winEvents.sink, &page.Engine);

    // The user takes it back; saving the rule unchanged leaves it shown.
    ShowHiddenWindow(w, true);
    Answer(HideRule{u"notepad.exe", u"", kRuleHide});
    page.BtnEditRuleClick();
    EXPECT_EQ(edited.back(), (HideRule{u"notepad.exe", u"", kRuleHide}));
    EXPECT_TRUE(desk.IsWindowVisible(w));
    // Changed, it is a new rule and acts on the open window.
    Answer(HideRule{u"notepad.exe", u"Notepad", kRuleHideToTray});
    page.BtnEditRuleClick();
    EXPECT_EQ(fp.registry.String(kRules + u"1", u"Title"), u"Notepad");
    EXPECT_EQ(fp.registry.Dword(kRules + u"1", u"Action"), 1u);
    EXPECT_FALSE(desk.IsWindowVisible(w));
    EXPECT_TRUE(fp.notifyIcons.Has(formPeer.handle, w));
    EXPECT_EQ(page.lvRules.Rows()[0][2], u"Hide to system tray");

    page.BtnRemoveRuleClick();
    EXPECT_FALSE(fp.registry.HasKey(kRules + u"1"));
    EXPECT_TRUE(page.lvRules.Rows().empty());
    EXPECT_EQ(page.lvRules.Selected(), -1);
    EXPECT_EQ(fp.winEvents.sink, nullptr);
    page.BtnRemoveRuleClick();  // nothing selected: nothing happens
    page.BtnEditRuleClick();
}

// The "Rules" key is there but refuses to be opened: said once, no rule acts, and adding one
// says it cannot be saved and writes nothing, least of all over the rule stored as "1".
TEST_F(RulesPageTest, AnUnreadableRulesKeyIsToldAndNeverWrittenUnder) {
    const WinHandle w = AddNotepad();
    StoreRule(u"1", u"", u"KeepMe", kRuleHideToTray);
    fp.registry.unreadable = {kRules};
    form->FormCreate();
    EXPECT_EQ(form->StatusBar1.PanelText(), MsgRulesUnreadable);
    EXPECT_TRUE(form->RulesPage.lvRules.Rows().empty());
    EXPECT_TRUE(desk.IsWindowVisible(w));

    Answer(HideRule{u"notepad.exe", u"", kRuleHide});
    fp.registry.changes.clear();
    form->RulesPage.BtnAddRuleClick();
    EXPECT_TRUE(edited.empty()) << "the dialog opened for a rule that cannot be saved";
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, MsgRulesNotSaved);
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_TRUE(fp.registry.changes.empty());
    EXPECT_EQ(fp.registry.String(kRules + u"1", u"Title"), u"KeepMe");
    EXPECT_TRUE(desk.IsWindowVisible(w));
}

// A rule whose subkey cannot be deleted stays listed and in force, and the user is told; one
// that another program deleted meanwhile is simply gone.
enum class RemovalCase { SubKeyLockedWhileRunning, LockedKeyInside, DeletedElsewhere };

class RulesPageRemovalTest : public RulesPageTest,
                             public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RulesPageRemovalTest, ARemovalThatFailsSaysSoAndKeepsTheRule) {
    const RemovalCase c = GetParam();
    StoreRule(u"1", u"notepad.exe", u"", kRuleHide);
    StoreRule(u"2", u"b.exe", u"", kRuleHide);
    if (c == RemovalCase::LockedKeyInside) fp.registry.CreateKey(kRules + u"1\\Locked");
    form->FormCreate();
    auto& page = form->RulesPage;
    ASSERT_EQ(page.lvRules.Rows().size(), 2u);
    if (c == RemovalCase::SubKeyLockedWhileRunning) fp.registry.unreadable = {kRules + u"1"};
    if (c == RemovalCase::LockedKeyInside) fp.registry.unreadable = {kRules + u"1\\Locked"};
    if (c == RemovalCase::DeletedElsewhere) fp.registry.DeleteKey(kRules + u"1");

    ui::Guarded([&] { page.BtnRemoveRuleClick(); });
    if (c != RemovalCase::DeletedElsewhere) {
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].text, u"The rule cannot be removed: 'Rules\\1' cannot be deleted.");
        ASSERT_EQ(page.lvRules.Rows().size(), 2u);
        EXPECT_EQ(page.lvRules.Rows()[0][0], u"notepad.exe");
        ASSERT_EQ(page.StoredRules().size(), 2u);
        EXPECT_EQ(page.StoredRules()[0].Key, u"1");
        EXPECT_EQ(fp.registry.String(kRules + u"1", u"Program"), u"notepad.exe");
        // Unlocked, the same removal goes through.
        fp.registry.unreadable.clear();
        page.BtnRemoveRuleClick();
    }
    EXPECT_EQ(app.boxes.size(), c == RemovalCase::DeletedElsewhere ? 0u : 1u);
    EXPECT_FALSE(fp.registry.KeyExists(kRules + u"1"));
    ASSERT_EQ(page.lvRules.Rows().size(), 1u);
    EXPECT_EQ(page.lvRules.Rows()[0][0], u"b.exe");
}

INSTANTIATE_TEST_SUITE_P(Cases, RulesPageRemovalTest,
                         ::testing::Values(RemovalCase::SubKeyLockedWhileRunning,
                                           RemovalCase::LockedKeyInside,
                                           RemovalCase::DeletedElsewhere));

// Edit and Remove only with a rule selected; Delete removes it, Enter or a double click edits it.
TEST_F(RulesPageTest, EditAndRemoveActOnTheSelectedRuleOnly) {
    StoreRule(u"1", u"a.exe", u"", kRuleHide);
    StoreRule(u"2", u"b.exe", u"", kRuleHide);
    form->FormCreate();
    auto& page = form->RulesPage;
    auto& list = page.lvRules;
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_TRUE(page.BtnEditRule.Enabled());
    EXPECT_TRUE(page.BtnRemoveRule.Enabled());
    list.SelectFromPeer(-1);
    EXPECT_FALSE(page.BtnEditRule.Enabled());
    EXPECT_FALSE(page.BtnRemoveRule.Enabled());
    Answer(HideRule{u"c.exe", u"", kRuleHide});
    list.OnDblClick();
    list.OnDeleteKey();
    EXPECT_TRUE(edited.empty());
    EXPECT_EQ(list.Rows().size(), 2u);

    list.SelectFromPeer(1);
    EXPECT_TRUE(page.BtnEditRule.Enabled());
    list.OnDblClick();
    EXPECT_EQ(fp.registry.String(kRules + u"2", u"Program"), u"c.exe");
    list.OnDeleteKey();
    EXPECT_FALSE(fp.registry.HasKey(kRules + u"2"));
    EXPECT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.Selected(), 0);
    list.OnDeleteKey();
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_FALSE(page.BtnEditRule.Enabled());
    EXPECT_FALSE(page.BtnRemoveRule.Enabled());
}

TEST_F(RulesPageTest, PickableWindowsAreTheVisibleListWithProgramNames) {
    const WinHandle w = AddNotepad();
    fake::FakeWindow noProcess;
    noProcess.title = u"Admin console";
    noProcess.program = u"";
    const WinHandle a = desk.Add(noProcess);
    fake::FakeWindow hidden;
    hidden.title = u"Hidden";
    hidden.visible = false;
    desk.Add(hidden);
    // The settings window, which no rule acts on, is not offered.
    formPeer.handle = desk.AddApp(u"Qualdrex Pallion");
    form->FormCreate();
    const auto picks = TRulesPage::PickableWindows();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].Handle, a);
    EXPECT_EQ(picks[0].Program, u"");
    EXPECT_EQ(picks[1].Handle, w);
    EXPECT_EQ(picks[1].Program, u"notepad.exe");
    EXPECT_EQ(picks[1].Title, u"Untitled - Notepad");
}

// The rule dialog's decisions, as its window shows them.
TEST_F(RulesPageTest, RuleDialogFieldsActionsAndValidation) {
    TRuleDialog dialog(HideRule{u"notepad.exe", u"Secret", kRuleHideToTray});
    EXPECT_EQ(dialog.Program, u"notepad.exe");
    EXPECT_EQ(dialog.Title, u"Secret");
    EXPECT_EQ(TRuleDialog::Actions(), (std::vector<Text>{u"Hide", u"Hide to system tray"}));
    EXPECT_EQ(dialog.ActionIndex, 1);
    EXPECT_EQ(TRuleDialog(HideRule{}).ActionIndex, 0);

    // Neither a program nor a title: the program's warning, and the dialog stays.
    dialog.Program.clear();
    dialog.Title.clear();
    EXPECT_FALSE(dialog.Accept());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, u"Give a program file, a title text, or both.");
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_EQ(app.boxes[0].flags, 0x40030u);
    // A title alone is a rule; the action follows the list.
    dialog.Title = u"Report";
    dialog.ActionIndex = 0;
    EXPECT_TRUE(dialog.Accept());
    EXPECT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(dialog.Result(), (HideRule{u"", u"Report", kRuleHide}));
    // Texts longer than a stored rule takes are refused, not cut.
    dialog.Program = Text(kMaxRuleProgram + 1, u'a');
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(app.boxes.size(), 2u);
}

TEST_F(RulesPageTest, RuleDialogPickListLabelsAndPicks) {
    Text longTitle(100, u't');
    longTitle[0] = u'L';
    fake::FakeWindow big;
    big.title = longTitle;
    big.program = u"C:\\Apps\\big.exe";
    desk.Add(big);
    fake::FakeWindow noProcess;
    noProcess.title = u"Admin & console";
    noProcess.program = u"";
    desk.Add(noProcess);

    TRuleDialog dialog(HideRule{});
    EXPECT_FALSE(dialog.PickWindow(0)) << "nothing picked before the list was read";
    const auto& picks = dialog.LoadPickList();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(TRuleDialog::PickLabel(picks[0]), u"Admin & console");
    EXPECT_EQ(TRuleDialog::PickLabel(picks[1]), longTitle.substr(0, 60) + u"  (big.exe)");

    ASSERT_TRUE(dialog.PickWindow(1));
    EXPECT_EQ(dialog.Program, u"big.exe");
    EXPECT_EQ(dialog.Title, longTitle) << "the whole title, not the list's label";
    EXPECT_TRUE(dialog.Accept()) << "a picked window makes a rule that can be stored";
    ASSERT_TRUE(dialog.PickWindow(0));
    EXPECT_EQ(dialog.Program, u"");
    EXPECT_EQ(dialog.Title, u"Admin & console");
    EXPECT_FALSE(dialog.PickWindow(2));
    EXPECT_EQ(dialog.Title, u"Admin & console");
}

// Each rule's key is taken at start and afresh on every save, and the dialog refuses a key
// that is a main key, another rule's or another program's, with the settings page's warning.
TEST_F(RulesPageTest, RuleKeysAreTakenAtStartAndOnSaveClashesAreRefusedAndPressesToggle) {
    constexpr std::uint32_t kCtrlAlt = 3;  // MOD_CONTROL | MOD_ALT
    auto code = [](char16_t key) { return static_cast<std::uint16_t>(scCtrl | scAlt | key); };
    StoreRule(u"1", u"C:\\windows\\system32\\notepad.exe", u"", kRuleHideToTray);
    fp.registry.PutString(kRules + u"1", u"HotKey", u"Ctrl+Alt+N");
    fp.hotkeys.takenElsewhere.insert({kCtrlAlt, 'W'});
    form->FormCreate();
    auto& page = form->RulesPage;
    EXPECT_TRUE(fp.hotkeys.IsRegistered(kCtrlAlt, 'N'));
    EXPECT_FALSE(fp.mouseHook.installed) << "no rule acts on a click";

    std::vector<bool> accepted;
    page.EditRule = [&](HideRule& r) {
        TRuleDialog d(r);
        d.Program = u"mail.exe";
        d.WhenIndex = static_cast<int>(kWhenClosed);
        for (std::uint16_t key :
             {TextToShortCut(HotKeys[0].DefaultText), code('N'), code('W'), code('M')}) {
            d.HotKey = key;
            accepted.push_back(d.Accept());
        }
        r = d.Result();
        return true;
    };
    page.BtnAddRuleClick();
    EXPECT_EQ(accepted, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(app.warnings, std::vector<Text>(3, Text(MsgHotKeyFailed)));
    EXPECT_EQ(fp.registry.String(kRules + u"2", u"HotKey"), u"Ctrl+Alt+M");
    EXPECT_EQ(fp.registry.Dword(kRules + u"2", u"When"), kWhenClosed);
    EXPECT_TRUE(fp.hotkeys.IsRegistered(kCtrlAlt, 'N'));
    EXPECT_TRUE(fp.hotkeys.IsRegistered(kCtrlAlt, 'M'));
    EXPECT_EQ(page.lvRules.Rows()[1][3], u"Close button clicked");
    // A rule acting on clicks: the hook runs for it, the right-click option still off.
    EXPECT_TRUE(fp.mouseHook.installed);
    EXPECT_FALSE(fp.mouseHook.rightClick);
    EXPECT_TRUE(fp.mouseHook.clickRule);

    // Its own key is no clash when the rule is edited.
    page.EditRule = [&](HideRule& r) {
        TRuleDialog d(r);
        accepted.push_back(d.Accept());
        return false;
    };
    page.lvRules.SelectFromPeer(0);
    page.BtnEditRuleClick();
    EXPECT_TRUE(accepted.back());

    // Ctrl+Alt+N with no Notepad open starts it; Ctrl+Alt+M names a program only by its name.
    form->WMHotKey(HotKeyLParam(kCtrlAlt, 'N'));
    EXPECT_EQ(desk.started, std::vector<Text>{u"C:\\windows\\system32\\notepad.exe"});
    form->WMHotKey(HotKeyLParam(kCtrlAlt, 'M'));
    EXPECT_EQ(desk.started.size(), 1u);
    EXPECT_EQ(form->StatusBar1.PanelText(), u"No window matches the rule");

    page.BtnRemoveRuleClick();
    EXPECT_FALSE(fp.hotkeys.IsRegistered(kCtrlAlt, 'N'));
    EXPECT_TRUE(fp.hotkeys.IsRegistered(kCtrlAlt, 'M'));
    page.BtnRemoveRuleClick();
    EXPECT_TRUE(fp.hotkeys.registered.size() <= 4u) << "only the main keys are left";
    EXPECT_FALSE(fp.mouseHook.installed);
}

}  // namespace
}  // namespace oxm::test
