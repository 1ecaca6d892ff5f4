/*
 * Checks how hide rules, kept as one subkey per rule under the program's "Rules" registry key, are
 * loaded, checked, added, rewritten and deleted against a fake registry. Each test seeds subkeys
 * through the fixture's Put and PutRule helpers, calls LoadHideRules, AddHideRule, WriteHideRule
 * or DeleteHideRule, then inspects the returned StoredHideRules (Rules, Skipped, Unreadable) or
 * the fake's keys and change log. TearDown requires every registry handle opened during a test to
 * be closed by its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/FakePlatform.h"
#include "hotkeys/ShortCut.h"
#include "platform/Error.h"
#include "settings/RulesStore.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"

namespace oxm {
namespace {

// Appended with no separator because AppRegistryKey already ends in a backslash, as the settings
// tests check.
const Text kRules = Text(AppRegistryKey) + u"Rules";
// Full path of rule subkey n; RuleKey(u"3") is kRules followed by "\3".
Text RuleKey(const Text& n) { return kRules + u"\\" + n; }
// Encodes v as the four little-endian bytes of a REG_DWORD, so 0x4E gives {0x4E, 0, 0, 0}; cases
// that need a shorter or longer number build their bytes by hand.
RegValue Dword(std::uint32_t v) {
    return {kREG_DWORD,
            {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
}
// The type parameter lets a case store a string under another type, such as REG_EXPAND_SZ, which
// the loader rejects for Program.
RegValue Sz(const Text& s, std::uint32_t type = kREG_SZ) {
    return fake::FakeRegistry::StringValue(s, type);
}

class RulesStoreTest : public ::testing::Test {
  public:
    void TearDown() override { EXPECT_EQ(fp.registry.openKeys, 0); }
    void Put(const Text& n, const Text& name, RegValue v) {
        fp.registry.Put(RuleKey(n), name, std::move(v));
    }
    // Writes all three values of a complete rule, so a bad case only has to add or override the
    // one value at fault.
    void PutRule(const Text& n, const Text& program, const Text& title, std::uint32_t action) {
        Put(n, u"Program", Sz(program));
        Put(n, u"Title", Sz(title));
        Put(n, u"Action", Dword(action));
    }
    fake::FakePlatform fp;
};

TEST_F(RulesStoreTest, NoRulesKeyNoRules) {
    // With no Rules key at all, loading gives two empty lists rather than an error.
    const StoredHideRules s = LoadHideRules();
    EXPECT_TRUE(s.Rules.empty());
    EXPECT_TRUE(s.Skipped.empty());
    EXPECT_FALSE(fp.registry.HasKey(kRules));  // loading creates nothing
}

// Each bad rule is skipped and named; the good ones around it load; nothing is rewritten.
TEST_F(RulesStoreTest, BadStoredDataSkipsThatRuleOnly) {
    // Each case names its fault and writes that bad data into the subkey it is handed, the middle
    // one of three.
    struct Bad {
        const char* why;
        std::function<void(RulesStoreTest&, const Text&)> store;
    } bad[] = {
        {"program of another type",
         [](RulesStoreTest& t, const Text& n) {
             t.Put(n, u"Program", Sz(u"notepad.exe", kREG_EXPAND_SZ));
         }},
        {"program as a number",
         [](RulesStoreTest& t, const Text& n) { t.Put(n, u"Program", Dword(1)); }},
        {"title as binary",
         [](RulesStoreTest& t, const Text& n) {
             t.Put(n, u"Title", RegValue{kREG_BINARY, {'a', 0, 0, 0}});
         }},
        {"action as text",
         [](RulesStoreTest& t, const Text& n) {
             // Program is given so that the text-typed Action is the only fault.
             t.Put(n, u"Program", Sz(u"a.exe"));
             t.Put(n, u"Action", Sz(u"1"));
         }},
        {"action out of range",
         [](RulesStoreTest& t, const Text& n) { t.PutRule(n, u"a.exe", u"", 2); }},
        {"action of two bytes",
         [](RulesStoreTest& t, const Text& n) {
             t.Put(n, u"Program", Sz(u"a.exe"));
             t.Put(n, u"Action", RegValue{kREG_DWORD, {1, 0}});
         }},
        {"when out of range",
         [](RulesStoreTest& t, const Text& n) {
             // PutRule first stores a valid rule, so the case fails on When alone.
             t.PutRule(n, u"a.exe", u"", 0);
             t.Put(n, u"When", Dword(3));
         }},
        {"when as text",
         [](RulesStoreTest& t, const Text& n) {
             t.PutRule(n, u"a.exe", u"", 0);
             t.Put(n, u"When", Sz(u"1"));
         }},
        {"when of eight bytes",
         [](RulesStoreTest& t, const Text& n) {
             t.PutRule(n, u"a.exe", u"", 0);
             t.Put(n, u"When", RegValue{kREG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}});
         }},
        {"key that names no key",
         [](RulesStoreTest& t, const Text& n) {
             t.PutRule(n, u"a.exe", u"", 0);
             t.Put(n, u"HotKey", Sz(u"Ctrl+Nothing"));
         }},
        {"key as a number",
         [](RulesStoreTest& t, const Text& n) {
             t.PutRule(n, u"a.exe", u"", 0);
             t.Put(n, u"HotKey", Dword(0x4E));
         }},
        {"neither program nor title",
         [](RulesStoreTest& t, const Text& n) { t.PutRule(n, u"", u"", 0); }},
        {"empty subkey",
         [](RulesStoreTest& t, const Text& n) { t.fp.registry.CreateKey(RuleKey(n)); }},
        {"huge program",
         [](RulesStoreTest& t, const Text& n) { t.PutRule(n, Text(261, u'p'), u"", 0); }},
        {"huge title",
         [](RulesStoreTest& t, const Text& n) { t.PutRule(n, u"", Text(100000, u't'), 1); }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        // Clearing every key gives each case a fresh registry, so leftovers from one case cannot
        // hide or cause a skip in the next.
        fp.registry.keys.clear();
        // The bad rule sits between two good ones, showing that loading carries on past a skip and
        // keeps the order.
        PutRule(u"1", u"notepad.exe", u"", 0);
        b.store(*this, u"2");
        PutRule(u"3", u"", u"Secret", 1);
        // The snapshot and the emptied change log let the checks below prove that loading wrote
        // nothing, neither removing nor repairing the bad subkey.
        const auto before = fp.registry.keys;
        fp.registry.changes.clear();

        const StoredHideRules s = LoadHideRules();
        ASSERT_EQ(s.Rules.size(), 2u);
        EXPECT_EQ(s.Rules[0].Key, u"1");
        EXPECT_EQ(s.Rules[0].Rule, (HideRule{u"notepad.exe", u"", 0}));
        EXPECT_EQ(s.Rules[1].Key, u"3");
        EXPECT_EQ(s.Rules[1].Rule, (HideRule{u"", u"Secret", 1}));
        EXPECT_EQ(s.Skipped, std::vector<Text>{u"2"});
        EXPECT_TRUE(fp.registry.changes.empty());
        EXPECT_EQ(fp.registry.keys, before);
    }
}

TEST_F(RulesStoreTest, TextsAtTheirLimitsAndMissingValuesLoad) {
    // 260 and 1024 are the longest Program and Title accepted; one unit more is rejected, as the
    // huge cases and IsValidHideRule show.
    PutRule(u"1", Text(260, u'p'), Text(1024, u't'), 1);
    Put(u"2", u"Title", Sz(u"Report"));  // no program, no action: hides
    // A text ends at its first null; what follows is not part of it.
    RegValue withTail = Sz(u"calc.exe");
    // Adds an 'x' code unit and another null after the terminator that Sz wrote.
    withTail.data.insert(withTail.data.end(), {'x', 0, 0, 0});
    Put(u"3", u"Program", withTail);
    const StoredHideRules s = LoadHideRules();
    ASSERT_EQ(s.Rules.size(), 3u);
    EXPECT_EQ(s.Rules[0].Rule.Program.size(), 260u);
    EXPECT_EQ(s.Rules[0].Rule.Title.size(), 1024u);
    // A missing Action loads as kRuleHide.
    EXPECT_EQ(s.Rules[1].Rule, (HideRule{u"", u"Report", kRuleHide}));
    EXPECT_EQ(s.Rules[2].Rule.Program, u"calc.exe");
    EXPECT_TRUE(s.Skipped.empty());
}

// "When" and the key go to the rule's own subkey and come back as they were; a rule stored
// before either existed is one that acts as a window appears, with no key.
TEST_F(RulesStoreTest, WhenAndKeyRoundTrip) {
    PutRule(u"1", u"a.exe", u"", 0);
    // An empty HotKey text loads as no key, 0.
    Put(u"1", u"HotKey", Sz(u""));
    // The key is the scCtrl and scAlt modifier bits ORed with the key's code; it is stored as its
    // text.
    HideRule closed{u"notepad.exe", u"", kRuleHideToTray, kWhenClosed,
                    static_cast<std::uint16_t>(scCtrl | scAlt | 'N')};
    HideRule minimized{u"", u"Mail", kRuleHide, kWhenMinimized, 0};
    // A new rule takes the number after the highest one present: 1 exists, so 2, then 3.
    EXPECT_EQ(AddHideRule(closed), u"2");
    EXPECT_EQ(AddHideRule(minimized), u"3");
    EXPECT_EQ(fp.registry.Dword(RuleKey(u"2"), u"When"), 2u);
    EXPECT_EQ(fp.registry.String(RuleKey(u"2"), u"HotKey"), u"Ctrl+Alt+N");
    EXPECT_EQ(fp.registry.String(RuleKey(u"3"), u"HotKey"), u"");
    const StoredHideRules s = LoadHideRules();
    ASSERT_EQ(s.Rules.size(), 3u);
    EXPECT_EQ(s.Rules[0].Rule, (HideRule{u"a.exe", u"", kRuleHide, kWhenAppears, 0}));
    EXPECT_EQ(s.Rules[1].Rule, closed);
    EXPECT_EQ(s.Rules[2].Rule, minimized);
    // When is 3 here, the same out-of-range value the loader skips.
    EXPECT_FALSE(IsValidHideRule({u"a.exe", u"", 0, 3, 0}));
}

TEST_F(RulesStoreTest, OrderByNumberThenNameAndSkippedText) {
    // Numbered keys sort by value, so 2 comes before 10, and named keys follow them in name order.
    for (const Text n : {u"10", u"2", u"zeta", u"1", u"alpha"}) PutRule(n, n + u".exe", u"", 0);
    // Action 7 is out of range, so 10 and alpha are skipped and the order of Skipped can be
    // checked too.
    Put(u"10", u"Action", Dword(7));
    Put(u"alpha", u"Action", Dword(7));
    const StoredHideRules s = LoadHideRules();
    std::vector<Text> keys;
    for (const auto& r : s.Rules) keys.push_back(r.Key);
    EXPECT_EQ(keys, (std::vector<Text>{u"1", u"2", u"zeta"}));
    EXPECT_EQ(s.Skipped, (std::vector<Text>{u"10", u"alpha"}));
    // Names are joined with ", " and the wording switches between singular and plural; an empty
    // list gives empty text.
    EXPECT_EQ(RulesSkippedText(s.Skipped), u"Rules 10, alpha skipped: bad stored data");
    EXPECT_EQ(RulesSkippedText({u"4"}), u"Rule 4 skipped: bad stored data");
    EXPECT_EQ(RulesSkippedText({}), u"");
}

TEST_F(RulesStoreTest, SavingTouchesOnlyItsOwnSubkey) {
    PutRule(u"1", u"a.exe", u"", 0);
    Put(u"2", u"Action", Dword(9));  // bad, and stays as it is
    // Rule 2 is bad but still counts as present, so the new rule gets 3.
    EXPECT_EQ(AddHideRule({u"notepad.exe", u"", kRuleHideToTray}), u"3");
    EXPECT_EQ(fp.registry.Dword(RuleKey(u"3"), u"Action"), 1u);
    EXPECT_EQ(fp.registry.String(RuleKey(u"3"), u"Program"), u"notepad.exe");
    // An empty Title is still written as a value of its own.
    EXPECT_EQ(fp.registry.String(RuleKey(u"3"), u"Title"), u"");
    EXPECT_EQ(fp.registry.Get(RuleKey(u"3"), u"Program")->type, kREG_SZ);
    // Replaces rule 1's values in place; its Program becomes empty.
    WriteHideRule(u"1", {u"", u"Report", kRuleHide});
    DeleteHideRule(u"3");
    EXPECT_FALSE(fp.registry.HasKey(RuleKey(u"3")));
    // With 3 deleted the highest number left is 2, so 3 is handed out again.
    EXPECT_EQ(AddHideRule({u"x.exe", u"", 0}), u"3");
    const StoredHideRules s = LoadHideRules();
    ASSERT_EQ(s.Rules.size(), 2u);
    EXPECT_EQ(s.Rules[0].Rule, (HideRule{u"", u"Report", kRuleHide}));
    EXPECT_EQ(s.Skipped, std::vector<Text>{u"2"});
    EXPECT_EQ(fp.registry.Dword(RuleKey(u"2"), u"Action"), 9u);
}

// A key that is there but cannot be opened is told apart from no key, and no rule is ever
// written to a number that was not read: under an unreadable "Rules" not at all, and past a
// rule key that the listing missed.
TEST_F(RulesStoreTest, KeysThatCannotBeReadAreNeverWrittenOver) {
    PutRule(u"1", u"", u"KeepMe", kRuleHideToTray);
    // The Rules key exists but cannot be opened: loading reports Unreadable and adding throws, and
    // no write happens that could land on rule 1.
    fp.registry.unreadable = {kRules};
    const StoredHideRules s = LoadHideRules();
    EXPECT_TRUE(s.Unreadable);
    EXPECT_TRUE(s.Rules.empty());
    EXPECT_THROW(AddHideRule({u"a.exe", u"", 0}), AppError);
    EXPECT_TRUE(fp.registry.changes.empty());

    // Only subkey 2 cannot be read; adding still steps past it to 3, and rule 1 is left untouched.
    fp.registry.unreadable = {RuleKey(u"2")};
    EXPECT_FALSE(LoadHideRules().Unreadable);
    EXPECT_EQ(AddHideRule({u"a.exe", u"", 0}), u"3");
    EXPECT_EQ(fp.registry.String(RuleKey(u"1"), u"Title"), u"KeepMe");
    fp.registry.unreadable.clear();
    // Removing every key shows that a missing Rules key is not reported as unreadable.
    fp.registry.DeleteKey(kRules);
    fp.registry.keys.clear();
    EXPECT_FALSE(LoadHideRules().Unreadable) << "no key at all is no rules, nothing more";
}

TEST_F(RulesStoreTest, ARefusedWriteIsAnError) {
    // The fake fails every write; AddHideRule reports this as an AppError.
    fp.registry.refuseWrites = true;
    EXPECT_THROW(AddHideRule({u"a.exe", u"", 0}), AppError);
}

TEST(HideRuleValidity, WhatTheDialogMayStore) {
    // Only actions 0 and 1 are valid, Program may hold at most 260 units and Title 1024, and at
    // least one of the two must be non-empty.
    EXPECT_TRUE(IsValidHideRule({u"a.exe", u"", 0}));
    EXPECT_TRUE(IsValidHideRule({u"", u"t", 1}));
    EXPECT_FALSE(IsValidHideRule({u"", u"", 0}));
    EXPECT_FALSE(IsValidHideRule({u"a.exe", u"", 2}));
    EXPECT_FALSE(IsValidHideRule({Text(261, u'a'), u"", 0}));
    EXPECT_FALSE(IsValidHideRule({u"", Text(1025, u'a'), 0}));
}

}  // namespace
}  // namespace oxm
