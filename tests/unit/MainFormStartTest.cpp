// The main form's creation, its options page and every way out.
#include "MainFormFixture.h"
#include "platform/Error.h"

namespace oxm::test {
namespace {

// Flags value that every warning box in these tests is compared against; the hotkey-failure,
// no-key-text, locked-key and tray-icon warnings all share it.
constexpr std::uint32_t kWarningBox = 0x40030;
using Change = fake::FakeRegistry::Change;

// With nothing stored and all three default editors cleared, FormCreate must store each option
// back as it reads it, register the three default hotkeys and store their texts, and then store
// each option again as its box flips from unchecked to checked; the whole ordered list of registry
// writes is compared, so any change in FormCreate's order breaks this test.
TEST_F(MainFormTest, FirstStartStoresOptionsRegistersDefaultsAndShowsEverything) {
    // Clearing the editors first shows that the default keys come from the form's own code and not
    // from whatever the editors held before creation.
    for (auto* e : {&form->hkHideWindow, &form->hkTrayWindow, &form->hkAppMenu}) e->SetHotKey(0);
    form->FormCreate();

    // The fake registry records changes under normalised paths, so the expected entries are
    // normalised the same way before comparing.
    const Text key = fake::FakeRegistry::Normalise(kKey), run = fake::FakeRegistry::Normalise(kRun);
    const std::vector<Change> expected = {
        // the options, each read and stored back
        {'W', key, u"SystemTray"},
        {'W', run, AppName},
        {'W', key, u"AutoStart"},
        {'W', key, u"ExitRestoreWindow"},
        {'W', key, u"MinimizeButtonToTray"},
        // the hotkey texts, after each registration
        {'W', key, u"keyHideWindow"},
        {'W', key, u"keyPutToTray"},
        {'W', key, u"keyAppMenu"},
        // each box turns from unchecked to checked and stores its option once more
        {'W', key, u"SystemTray"},
        {'W', run, AppName},
        {'W', key, u"AutoStart"},
        {'W', key, u"ExitRestoreWindow"},
    };
    // Comparing the whole vector also proves there are no extra writes; MinimizeButtonToTray is
    // stored only once because its box stays unchecked.
    EXPECT_EQ(fp.registry.changes, expected);
    for (const char16_t* name : {u"SystemTray", u"AutoStart", u"ExitRestoreWindow"})
        EXPECT_EQ(Option(name), 1u) << Narrow(name);
    EXPECT_EQ(Option(u"MinimizeButtonToTray"), 0u);
    EXPECT_FALSE(form->chkMinimizeButtonToTray.Checked());
    // The mouse hook follows MinimizeButtonToTray, which defaults to 0, so it is never installed
    // here.
    EXPECT_EQ(fp.mouseHook.installs, 0) << "no hook while the option is off";
    // Auto-start defaults to on, so the Run value holds the quoted executable path followed by
    // /startMin.
    EXPECT_EQ(RunEntry(), u"\"C:\\Tools\\Oxmere\\Oxmere.exe\" /startMin");

    // Pairs each default-hotkey editor with its expected virtual key and stored text; the order
    // matches HotKeys rows 0 to 2.
    struct Row {
        ui::THotKey& editor;
        std::uint16_t vk;
        const char16_t* text;
    } rows[] = {{form->hkHideWindow, 115, u"F4"},
                {form->hkTrayWindow, 114, u"F3"},
                {form->hkAppMenu, 113, u"F2"}};
    // Exactly three registrations are expected, because the show-last and finder rows have no
    // default key.
    ASSERT_EQ(fp.hotkeys.registered.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each row's atom name is a fixed prefix followed by the row's digit; for example, row 2
        // looks up "Merrovin__2".
        const Text atom = u"Merrovin__" + Text(1, char16_t(u'0' + i));
        ASSERT_TRUE(fp.hotkeys.atoms.count(atom));
        // The hotkey id is the atom's value minus 0xC000; that same id must appear both in the
        // HotKeys row and in the recorded registration.
        const int id = fp.hotkeys.atoms.at(atom) - 0xC000;
        EXPECT_EQ(HotKeys[i].KeyModifiers, 0);
        EXPECT_EQ(HotKeys[i].VirtualKey, rows[i].vk);
        EXPECT_EQ(HotKeys[i].HotKeyId, id);
        const auto& reg = fp.hotkeys.registered[i];
        // The registration's owner must be the form's own window handle.
        EXPECT_EQ(reg.w, formPeer.handle);
        EXPECT_EQ(reg.id, id);
        EXPECT_EQ(reg.mods, 0u);
        EXPECT_EQ(reg.vk, rows[i].vk);
        // Each row stores the canonical name of its key; for example, virtual key 115 is stored as
        // "F4".
        EXPECT_EQ(Stored(HotKeys[i].ValueName), rows[i].text);
        EXPECT_EQ(rows[i].editor.HotKey(), rows[i].vk);
    }
    // The rows' ids must differ, since each row has its own atom name.
    EXPECT_NE(HotKeys[0].HotKeyId, HotKeys[1].HotKeyId);
    EXPECT_NE(HotKeys[1].HotKeyId, HotKeys[2].HotKeyId);
    // The show-last and finder rows take no key from anyone until one is assigned.
    for (int row : {3, 4}) {
        EXPECT_EQ(HotKeys[row].VirtualKey, 0);
        EXPECT_EQ(HotKeys[row].HotKeyId, 0);
    }
    EXPECT_EQ(form->hkShowLast.HotKey(), 0);
    EXPECT_EQ(form->hkFind.HotKey(), 0);
    // Rows without a key store nothing, so Stored yields an empty optional rather than an empty
    // text.
    EXPECT_FALSE(Stored(u"keyShowLast"));
    EXPECT_FALSE(Stored(u"keyFind"));

    // Tray icon, auto-start and restore-on-exit are all on by default, and their boxes are checked
    // to match.
    EXPECT_TRUE(form->TrayIcon1.Visible());
    EXPECT_TRUE(form->chkDisplayIconInSystemTray.Checked());
    EXPECT_TRUE(form->chkAutoStart.Checked());
    EXPECT_TRUE(form->chkExitRestoreWindow.Checked());
    EXPECT_EQ(form->Caption, AppName);
    EXPECT_EQ(formPeer.caption, AppName);
    // A clean first start raises no message box and no warning.
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_TRUE(app.warnings.empty());
}

// The stored text is lowercase, yet it still parses: "ctrl+f4" gives modifier value 2 and key 115,
// is registered that way, and is stored back as "Ctrl+F4".
TEST_F(MainFormTest, StoredTextIsRegisteredWithItsModifiersAndRewrittenInCanonicalForm) {
    fp.registry.PutString(kKey, u"keyHideWindow", u"ctrl+f4");
    form->FormCreate();
    EXPECT_EQ(HotKeys[0].KeyModifiers, 2);
    EXPECT_EQ(HotKeys[0].VirtualKey, 115);
    EXPECT_TRUE(fp.hotkeys.IsRegistered(2, 115));
    // The modifier is part of the registration; a bare F4 is not registered as well.
    EXPECT_FALSE(fp.hotkeys.IsRegistered(0, 115));
    EXPECT_EQ(Stored(u"keyHideWindow"), u"Ctrl+F4");
    // The editor receives the key combined with a flag for its modifier: 0x4000 | 115 for Ctrl+F4.
    EXPECT_EQ(form->hkHideWindow.HotKey(), 0x4000 | 115);
}

// Rows whose default combination another program holds at start.
class StartWithTakenKeys : public MainFormTest,
                           public ::testing::WithParamInterface<std::vector<int>> {};

// The parameter lists the rows whose default combination another program already holds; whether
// one, two or three registrations fail, exactly one warning box appears.
TEST_P(StartWithTakenKeys, OneWarningForAllFailuresAndTheEditorsShowTheStoredTextsAgainWhenShown) {
    const std::uint16_t vks[3] = {115, 114, 113};
    ui::THotKey* editors[3] = {&form->hkHideWindow, &form->hkTrayWindow, &form->hkAppMenu};
    std::vector<bool> fails(3, false);
    // takenElsewhere holds (modifiers, key) pairs that the fake refuses to register, so each
    // listed row fails at start.
    for (int row : GetParam()) {
        fails[row] = true;
        fp.hotkeys.takenElsewhere.insert({0, vks[row]});
    }
    form->FormCreate();

    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, MsgHotKeyFailed);
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_EQ(app.boxes[0].flags, kWarningBox);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A failed row ends with its editor at 0, its VirtualKey at 0, its id at 0 and no stored
        // text; the rows that succeeded keep their defaults.
        EXPECT_EQ(editors[i]->HotKey(), fails[i] ? 0 : vks[i]);
        EXPECT_EQ(HotKeys[i].VirtualKey, fails[i] ? 0 : vks[i]);
        EXPECT_EQ(HotKeys[i].HotKeyId == 0, fails[i]);
        EXPECT_EQ(Stored(HotKeys[i].ValueName).has_value(), !fails[i]);
    }

    // The buttons are enabled first so that FormShow's disabling of them can be seen.
    for (auto* b : {&form->BtnSetHideKey, &form->BtnSetTrayHotkey, &form->BtnSetAppMenuKey})
        b->SetEnabled(true);
    // FormShow reloads each editor from its stored text, falling back to the row default when none
    // is stored, so failed rows show their default keys again.
    form->FormShow();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(editors[i]->HotKey(), vks[i]) << i;
    EXPECT_FALSE(form->BtnSetHideKey.Enabled());
    EXPECT_FALSE(form->BtnSetTrayHotkey.Enabled());
    EXPECT_FALSE(form->BtnSetAppMenuKey.Enabled());
    // Showing the form raises no second box.
    EXPECT_EQ(app.boxes.size(), 1u);
    // The failed rows stay unregistered after FormShow; it only fills the editors.
    for (int row : GetParam())
        EXPECT_FALSE(fp.hotkeys.IsRegistered(0, vks[row])) << "showing registers nothing";
}

// The cases cover the first row alone, the first and last rows, and all three rows.
INSTANTIATE_TEST_SUITE_P(Rows, StartWithTakenKeys,
                         ::testing::Values(std::vector<int>{0}, std::vector<int>{0, 2},
                                           std::vector<int>{0, 1, 2}));

// FormShow reads the registry texts, not the HotKeys table: texts changed after creation appear in
// the editors while the registered rows stay as they were.
TEST_F(MainFormTest, FormShowShowsTheStoredTextsNotTheRegisteredOnes) {
    form->FormCreate();
    fp.registry.PutString(kKey, u"keyPutToTray", u"Alt+F9");
    fp.registry.PutString(kKey, u"keyAppMenu", u"");
    form->FormShow();
    EXPECT_EQ(form->hkHideWindow.HotKey(), 115);
    // "Alt+F9" loads as 0x8000 | 120, while HotKeys row 1 still holds the 114 registered at start.
    EXPECT_EQ(form->hkTrayWindow.HotKey(), 0x8000 | 120);
    EXPECT_EQ(form->hkAppMenu.HotKey(), 113) << "an empty text falls back to the default";
    EXPECT_EQ(HotKeys[1].VirtualKey, 114);
}

// Each pass first calls FormShow, which disables all five assign buttons, and then changes one
// editor; only that row's button may become enabled, and this includes the two rows that have no
// default.
TEST_F(MainFormTest, ChangingAnEditorEnablesOnlyItsOwnAssignButton) {
    form->FormCreate();
    ui::THotKey* editors[] = {&form->hkHideWindow, &form->hkTrayWindow, &form->hkAppMenu,
                              &form->hkShowLast, &form->hkFind};
    ui::TButton* buttons[] = {&form->BtnSetHideKey, &form->BtnSetTrayHotkey,
                              &form->BtnSetAppMenuKey, &form->BtnSetShowLastKey,
                              &form->BtnSetFindKey};
    for (int changed = 0; changed < 5; ++changed) {
        form->FormShow();
        editors[changed]->Change();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(buttons[i]->Enabled(), i == changed) << changed << " " << i;
    }
}

// One stored value of a wrong type: its error box, as it always was, and then everything else
// as stored. The bad value counts as missing: its default is in force and is stored over it.
struct BadValue {
    // Registry value name that receives the wrongly typed value.
    const char16_t* name;
    // Type and raw bytes written in place of the normal value.
    RegValue value;
    // Message template; it is formatted with the value name to give the expected error box text.
    const char16_t* message;
};

// Lets gtest name each case by value name, type and byte count instead of dumping the struct.
void PrintTo(const BadValue& b, std::ostream* os) {
    *os << Narrow(b.name) << " type " << b.value.type << " size " << b.value.data.size();
}

class StartWithABadValue : public MainFormTest, public ::testing::WithParamInterface<BadValue> {};

// Every other setting is stored away from its default, so each check shows that reading went on
// after the error.
TEST_P(StartWithABadValue, IsReportedAndEverythingElseIsInForce) {
    const BadValue bad = GetParam();
    const Text name = bad.name;
    // Everything else stored away from its default, so that it shows whether it was read.
    fp.registry.PutDword(kKey, u"ExitRestoreWindow", 0);
    fp.registry.PutDword(kKey, u"MinimizeButtonToTray", 1);
    fp.registry.PutString(kKey, u"keyPutToTray", u"Ctrl+F3");
    fp.registry.PutString(kKey, u"keyShowLast", u"F9");
    // The bad value is written last, so when its name matches one of the values above it replaces
    // that non-default value.
    fp.registry.Put(kKey, name, bad.value);
    // A rule under the Rules subkey matches the notepad window added below; the window being
    // hidden proves that rules are still applied after the error.
    fp.registry.PutString(kKey + u"Rules\\1", u"Program", u"notepad.exe");
    fake::FakeWindow notepad;
    notepad.title = u"Untitled - Notepad";
    notepad.program = u"C:\\windows\\system32\\notepad.exe";
    const WinHandle w = desk.Add(notepad);
    form->FormCreate();

    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, FormatMessageText(bad.message, name));
    EXPECT_EQ(app.boxes[0].flags, ui::kMB_OK | ui::kMB_ICONERROR);
    auto is = [&](const char16_t* n) { return name == n; };
    EXPECT_TRUE(form->TrayIcon1.Visible());
    EXPECT_TRUE(form->chkDisplayIconInSystemTray.Checked());
    EXPECT_TRUE(form->chkAutoStart.Checked());
    EXPECT_EQ(RunEntry(), u"\"C:\\Tools\\Oxmere\\Oxmere.exe\" /startMin");
    // ExitRestoreWindow is stored as 0, so its box is checked only when that value is the bad one
    // and its default of on is in force.
    EXPECT_EQ(form->chkExitRestoreWindow.Checked(), is(u"ExitRestoreWindow"));
    // MinimizeButtonToTray is stored as 1, so its box is unchecked only when that value is the bad
    // one and its default of off is in force.
    EXPECT_EQ(form->chkMinimizeButtonToTray.Checked(), !is(u"MinimizeButtonToTray"));
    EXPECT_EQ(formPeer.caption, AppName);
    // keyPutToTray is stored as Ctrl+F3 and registers with modifier 2; when it is the bad value,
    // the default bare F3 (114) is registered instead.
    const std::pair<std::uint32_t, std::uint32_t> keys[] = {
        {0, 115}, {is(u"keyPutToTray") ? 0u : 2u, 114}, {0, 113}};
    for (auto [mods, vk] : keys) EXPECT_TRUE(fp.hotkeys.IsRegistered(mods, vk)) << vk;
    // keyShowLast is stored as F9 (120) and registers unless it is the bad value, in which case
    // its row has no default to fall back on.
    EXPECT_EQ(fp.hotkeys.IsRegistered(0, 120), !is(u"keyShowLast"));
    EXPECT_FALSE(desk.IsWindowVisible(w)) << "the rule acts";

    // Stored over with its default; a row without one keeps what it had.
    const auto now = fp.registry.Get(kKey, name);
    ASSERT_TRUE(now.has_value());
    // keyShowLast has no default, so its bad value stays untouched; every other bad value is
    // replaced by a default of a different type.
    if (is(u"keyShowLast"))
        EXPECT_EQ(*now, bad.value);
    else
        EXPECT_NE(now->type, bad.value.type);
    // Showing the window tells nothing more.
    form->FormShow();
    EXPECT_EQ(app.boxes.size(), 1u);
}

// Options are read as DWORDs, so a string value gives MsgInvalidRegType while binary and qword
// values give MsgRegGetDataFailed; hotkey texts are read as strings, so DWORD, binary and
// multi-string values all give MsgInvalidRegType, which makes 24 cases in all.
std::vector<BadValue> BadValues() {
    const RegValue text = fake::FakeRegistry::StringValue(u"1");
    const RegValue binary{kREG_BINARY, {1, 0, 0, 0, 0, 0}};
    const RegValue qword{kREG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}};
    const RegValue dword{kREG_DWORD, {115, 0, 0, 0}};
    const RegValue multi{kREG_MULTI_SZ, {'F', 0, '4', 0, 0, 0, 0, 0}};
    std::vector<BadValue> out;
    for (const char16_t* option :
         {u"SystemTray", u"AutoStart", u"ExitRestoreWindow", u"MinimizeButtonToTray"}) {
        out.push_back({option, text, MsgInvalidRegType});
        out.push_back({option, binary, MsgRegGetDataFailed});
        out.push_back({option, qword, MsgRegGetDataFailed});
    }
    for (const char16_t* key : {u"keyHideWindow", u"keyPutToTray", u"keyAppMenu", u"keyShowLast"})
        for (const RegValue& v : {dword, binary, multi}) out.push_back({key, v, MsgInvalidRegType});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Values, StartWithABadValue, ::testing::ValuesIn(BadValues()));

// A stored text that names no key: said once, left stored, and the row has no key this run.
struct NoKeyText {
    int row;
    const char16_t* text;
};

class StartWithANoKeyText : public MainFormTest, public ::testing::WithParamInterface<NoKeyText> {};

// Each text fails to name a key: an unknown key name, a modifier with no key, or an unknown
// function key.
TEST_P(StartWithANoKeyText, IsNamedOnceAndLeftStoredAsItIs) {
    const auto [row, text] = GetParam();
    const Text name = HotKeys[row].ValueName;
    fp.registry.PutString(kKey, name, text);
    form->FormCreate();

    ASSERT_EQ(app.boxes.size(), 1u);
    // The box quotes both the value name and the stored text exactly.
    EXPECT_EQ(app.boxes[0].text, u"Hotkey text for '" + name + u"' names no key: '" + text + u"'");
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_EQ(app.boxes[0].flags, kWarningBox);
    // The unusable text is not replaced with a default, neither at start nor after FormShow.
    EXPECT_EQ(Stored(name), text);
    EXPECT_EQ(HotKeys[row].HotKeyId, 0);
    // No registration with an empty key is made for the failed row.
    EXPECT_FALSE(fp.hotkeys.IsRegistered(0, 0));
    ui::THotKey* editors[] = {&form->hkHideWindow, &form->hkTrayWindow, &form->hkAppMenu,
                              &form->hkShowLast};
    // The array includes hkShowLast, so row 3 is covered as well.
    EXPECT_EQ(editors[row]->HotKey(), 0);
    const std::uint16_t defaults[] = {115, 114, 113};
    // The other default rows still register; row 3 has no default, so only rows 0 to 2 are
    // checked.
    for (int other = 0; other < 3; ++other)
        if (other != row) EXPECT_TRUE(fp.hotkeys.IsRegistered(0, defaults[other])) << other;

    form->FormShow();
    EXPECT_EQ(editors[row]->HotKey(), 0);
    EXPECT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(Stored(name), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, StartWithANoKeyText,
                         ::testing::Values(NoKeyText{0, u"Ctrl+Banana"}, NoKeyText{2, u"Shift+"},
                                           NoKeyText{3, u"F99"}));

// A settings key that cannot be opened: defaults, said once (a box only while the window is not
// shown), and an assigned key is never called set when it could not be stored.
class StartWithALockedSettingsKey : public MainFormTest,
                                    public ::testing::WithParamInterface<bool> {};

// The parameter controls whether the application shows the main form; the status bar carries the
// message in both cases, but a box appears only when the form is not shown.
TEST_P(StartWithALockedSettingsKey, IsToldOnceAndNothingClaimsToBeSaved) {
    const bool shown = GetParam();
    fp.registry.PutString(kKey, u"keyHideWindow", u"F7");
    fp.registry.PutDword(kKey, u"ExitRestoreWindow", 0);
    // Marking the settings key unreadable means the stored F7 and ExitRestoreWindow 0 are never
    // seen, and the defaults apply.
    fp.registry.unreadable = {kKey};
    ui::Application().ShowMainForm = shown;
    form->FormCreate();

    EXPECT_EQ(form->StatusBar1.PanelText(), MsgSettingsUnsaved);
    ASSERT_EQ(app.boxes.size(), shown ? 0u : 1u);
    if (!shown) {
        EXPECT_EQ(app.boxes[0].text, MsgSettingsUnsaved);
        EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    }
    EXPECT_TRUE(fp.hotkeys.IsRegistered(0, 115)) << "the defaults are in force";

    formPeer.visible = true;
    form->FormShow();
    // The panel is cleared so that the message after the assignment must be set again by the
    // click.
    form->StatusBar1.SetPanelText(u"");
    form->hkHideWindow.SetHotKey(119);
    // Assigning 119 registers it for this run, but it cannot be stored: the panel shows the
    // unsaved message again, no new box or warning appears, and the stored F7 stays as it was.
    form->BtnSetHideKey.Click();
    EXPECT_TRUE(fp.hotkeys.IsRegistered(0, 119)) << "held for this run";
    EXPECT_EQ(form->StatusBar1.PanelText(), MsgSettingsUnsaved);
    EXPECT_EQ(app.boxes.size(), shown ? 0u : 1u);
    EXPECT_TRUE(app.warnings.empty());
    EXPECT_EQ(fp.registry.Get(kKey, u"keyHideWindow"), fake::FakeRegistry::StringValue(u"F7"));
}

INSTANTIATE_TEST_SUITE_P(ShownOrNot, StartWithALockedSettingsKey, ::testing::Bool());

struct StoredOptions {
    // Raw stored DWORDs; any nonzero value counts as on, so 2 is stored back as 1.
    std::uint32_t tray, autoStart, restore;
    // When set, key 113 is marked taken so that the program-menu registration fails.
    bool takeMenuKey;  // the program-menu hotkey fails at start, its editor left empty
};

class StartWithOptions : public MainFormTest,
                         public ::testing::WithParamInterface<StoredOptions> {};

// A nonzero option is written twice, once when it is read and once when its box flips to checked;
// a zero option is written once. An on auto-start rewrites the old Run entry twice, and an off one
// removes it without writing.
TEST_P(StartWithOptions, BoxesAndIconFollowTheOptionsAndOnlyTrueOnesAreStoredTwice) {
    const StoredOptions o = GetParam();
    fp.registry.PutDword(kKey, u"SystemTray", o.tray);
    fp.registry.PutDword(kKey, u"AutoStart", o.autoStart);
    fp.registry.PutDword(kKey, u"ExitRestoreWindow", o.restore);
    // An existing Run entry with a different path shows that an on auto-start replaces it and an
    // off one removes it.
    fp.registry.PutString(kRun, AppName, u"\"D:\\Old\\Oxmere.exe\" /startMin");
    if (o.takeMenuKey) fp.hotkeys.takenElsewhere.insert({0, 113});
    form->FormCreate();

    EXPECT_EQ(form->chkDisplayIconInSystemTray.Checked(), o.tray != 0);
    EXPECT_EQ(form->chkAutoStart.Checked(), o.autoStart != 0);
    EXPECT_EQ(form->chkExitRestoreWindow.Checked(), o.restore != 0);
    EXPECT_EQ(form->TrayIcon1.Visible(), o.tray != 0);

    const std::pair<const char16_t*, std::uint32_t> options[] = {
        {u"SystemTray", o.tray}, {u"AutoStart", o.autoStart}, {u"ExitRestoreWindow", o.restore}};
    for (auto [name, v] : options) {
        EXPECT_EQ(Option(name), v != 0 ? 1u : 0u) << Narrow(name);
        EXPECT_EQ(ChangesOf('W', kKey, name), v != 0 ? 2 : 1) << Narrow(name);
    }
    if (o.autoStart) {
        EXPECT_EQ(RunEntry(), u"\"C:\\Tools\\Oxmere\\Oxmere.exe\" /startMin");
        EXPECT_EQ(ChangesOf('W', kRun, AppName), 2);
    } else {
        EXPECT_FALSE(fp.registry.Get(kRun, AppName).has_value());
        EXPECT_EQ(ChangesOf('W', kRun, AppName), 0);
    }
    // The only box at start is the hotkey failure, never one from the option boxes.
    ASSERT_EQ(app.boxes.size(), o.takeMenuKey ? 1u : 0u);
    if (o.takeMenuKey) EXPECT_EQ(app.boxes[0].text, MsgHotKeyFailed);
}

INSTANTIATE_TEST_SUITE_P(Options, StartWithOptions,
                         ::testing::Values(StoredOptions{0, 0, 0, false},
                                           StoredOptions{2, 1, 0, false},
                                           StoredOptions{0, 1, 1, true},
                                           StoredOptions{1, 0, 1, true}));

// With the program-menu editor empty, unchecking the tray box is refused with a warning: the box
// is checked again, the option stays 1 and the icon stays visible.
TEST_F(MainFormTest, TrayIconCannotBeSwitchedOffWithoutAProgramMenuShortcut) {
    form->FormCreate();
    form->hkAppMenu.SetHotKey(0);
    form->chkDisplayIconInSystemTray.SetChecked(false);

    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, u"Please set the hotkey for software's menu first.");
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_EQ(app.boxes[0].flags, kWarningBox);
    EXPECT_TRUE(form->chkDisplayIconInSystemTray.Checked());
    EXPECT_EQ(Option(u"SystemTray"), 1u);
    EXPECT_TRUE(form->TrayIcon1.Visible());
}

// Only the editor's current value counts; a shortcut that was typed but never assigned is enough
// to allow hiding the icon.
TEST_F(MainFormTest, TrayIconSwitchesOffAndOnWhenTheMenuEditorHoldsAnyShortcut) {
    form->FormCreate();
    form->hkAppMenu.SetHotKey(0x4000 | 120);  // typed, never assigned
    form->chkDisplayIconInSystemTray.SetChecked(false);
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_EQ(Option(u"SystemTray"), 0u);
    EXPECT_FALSE(form->TrayIcon1.Visible());

    form->chkDisplayIconInSystemTray.SetChecked(true);
    EXPECT_EQ(Option(u"SystemTray"), 1u);
    EXPECT_TRUE(form->TrayIcon1.Visible());
}

// Unchecking asks a yes/no question; after No the box is checked again and the option stays 1,
// after Yes 0 is stored, and checking again stores 1 without asking.
TEST_F(MainFormTest, RestoreOnExitIsSwitchedOffOnlyAfterAYes) {
    form->FormCreate();
    auto& box = form->chkExitRestoreWindow;

    // answers queues the results the fake returns to the next boxes, in order.
    app.answers = {ui::kIDNO};
    box.SetChecked(false);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, MsgConfirmNoRestore);
    EXPECT_EQ(app.boxes[0].caption, u"Warnning");
    EXPECT_EQ(app.boxes[0].flags, 0x40134u);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(Option(u"ExitRestoreWindow"), 1u);

    app.answers = {ui::kIDYES};
    box.SetChecked(false);
    EXPECT_EQ(app.boxes.size(), 2u);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(Option(u"ExitRestoreWindow"), 0u);

    box.SetChecked(true);
    EXPECT_EQ(app.boxes.size(), 2u) << "switching it on asks nothing";
    EXPECT_EQ(Option(u"ExitRestoreWindow"), 1u);
}

// Unchecking deletes the Run value and checking writes it back; once the whole Run key is gone,
// the toggles still store the option but write nothing under Run.
TEST_F(MainFormTest, AutoStartBoxWritesAndDeletesTheRunEntry) {
    form->FormCreate();
    form->chkAutoStart.SetChecked(false);
    EXPECT_FALSE(fp.registry.Get(kRun, AppName).has_value());
    EXPECT_EQ(Option(u"AutoStart"), 0u);
    form->chkAutoStart.SetChecked(true);
    EXPECT_EQ(RunEntry(), u"\"C:\\Tools\\Oxmere\\Oxmere.exe\" /startMin");
    EXPECT_EQ(Option(u"AutoStart"), 1u);

    fp.registry.DeleteKey(kRun);
    form->chkAutoStart.SetChecked(false);
    EXPECT_EQ(Option(u"AutoStart"), 0u);
    form->chkAutoStart.SetChecked(true);
    EXPECT_EQ(Option(u"AutoStart"), 1u);
    EXPECT_FALSE(fp.registry.HasKey(kRun)) << "the Run key is never created";
    EXPECT_TRUE(app.boxes.empty());
}

// The help item makes exactly one shell call, which opens AppHelpPage with verb "Open", empty
// parameters and directory, show value 1, and the application window as owner.
TEST_F(MainFormTest, HelpTopicOpensTheProductPageOwnedByTheApplicationWindow) {
    form->HelpTopic1->Click();
    ASSERT_EQ(fp.shell.calls.size(), 1u);
    const auto& c = fp.shell.calls[0];
    EXPECT_EQ(c.owner, app.appWindow);
    EXPECT_EQ(c.verb, u"Open");
    EXPECT_EQ(c.file, AppHelpPage);
    EXPECT_EQ(c.params, u"");
    EXPECT_EQ(c.dir, u"");
    EXPECT_EQ(c.show, 1);
}

// Runs both exit items with the option at 1 and then 0, four runs in all; FormCreate is never
// called, so each exit reads the option from the registry at the moment of exit.
TEST_F(MainFormTest, BothExitCommandsRestoreHiddenWindowsOnlyWhenTheOptionSaysSo) {
    int quits = 0;
    for (ui::TMenuItem* exit : {form->Exit2, form->Exit1}) {
        for (std::uint32_t restore : {1u, 0u}) {
            SCOPED_TRACE(Narrow(exit->Caption) + (restore ? " restore" : " keep"));
            // Each run starts from an empty hidden list, with one plainly hidden window and one
            // hidden to the tray.
            HiddenWindows.Clear();
            WinHandle plain = desk.AddApp(u"Plain");
            WinHandle tray = desk.AddApp(u"Tray");
            HideWindow(plain, true);
            HideWindowToTray(tray, formPeer.handle);
            fp.registry.PutDword(kKey, u"ExitRestoreWindow", restore);

            exit->Click();
            // Every exit quits, so the quit count rises by one each run.
            EXPECT_EQ(app.quits, ++quits);
            EXPECT_EQ(desk.Get(plain).visible, restore != 0);
            EXPECT_EQ(desk.Get(tray).visible, restore != 0);
            // With restore off, both windows stay on the hidden list.
            EXPECT_EQ(HiddenWindows.Count(), restore ? 0 : 2);
            // Window tray icons are removed whether or not the windows are restored.
            EXPECT_FALSE(fp.notifyIcons.Has(formPeer.handle, tray)) << "exit removes window icons";
            EXPECT_TRUE(WindowTrayIcons().empty());
        }
    }
}

// A binary value makes reading the option throw AppError out of Exit1Click, yet the quit is still
// counted.
TEST_F(MainFormTest, ExitStillEndsWhenReadingTheOptionFails) {
    fp.registry.Put(kKey, u"ExitRestoreWindow", RegValue{kREG_BINARY, {1, 0, 0, 0}});
    Text message;
    try {
        form->Exit1Click();
    } catch (const AppError& e) {
        message = e.Message();
    }
    EXPECT_EQ(message, u"Invalid data type for 'ExitRestoreWindow'");
    EXPECT_EQ(app.quits, 1);
}

// Even when reading the option fails, the window's tray icon is removed, and the window itself
// stays hidden.
TEST_F(MainFormTest, ExitRemovesWindowIconsEvenWhenReadingTheOptionFails) {
    WinHandle w = desk.AddApp(u"Tray");
    HideWindowToTray(w, formPeer.handle);
    fp.registry.Put(kKey, u"ExitRestoreWindow", RegValue{kREG_BINARY, {1, 0, 0, 0}});
    EXPECT_THROW(form->Exit1Click(), AppError);
    EXPECT_FALSE(fp.notifyIcons.Has(formPeer.handle, w));
    EXPECT_FALSE(desk.Get(w).visible) << "nothing else changes";
}

// Ending the session returns 1, hides the form and quits, and leaves the hidden window hidden and
// on the list, even though FormCreate stored restore-on-exit as on.
TEST_F(MainFormTest, SessionEndHidesTheFormAgreesAndEndsWithoutRestoring) {
    form->FormCreate();
    formPeer.visible = true;
    WinHandle w = desk.AddApp(u"Hidden");
    HideWindow(w, true);

    EXPECT_EQ(form->WMQueryEndSession(), 1);
    EXPECT_FALSE(formPeer.visible);
    EXPECT_EQ(app.quits, 1);
    EXPECT_FALSE(desk.Get(w).visible);
    EXPECT_EQ(HiddenWindows.Count(), 1);
}

// A close request is refused by setting canClose to false and only hides the form; Button1 also
// hides it. Two hides are counted and there is no quit.
TEST_F(MainFormTest, CloseRequestsAndTheHideButtonOnlyHideTheForm) {
    formPeer.visible = true;
    bool canClose = true;
    form->FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_FALSE(formPeer.visible);

    formPeer.visible = true;
    form->Button1.Click();
    EXPECT_FALSE(formPeer.visible);
    EXPECT_EQ(formPeer.hides, 2);
    EXPECT_EQ(app.quits, 0);
}

}  // namespace
}  // namespace oxm::test
