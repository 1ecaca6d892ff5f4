#pragma once
// The hide rules in the registry: under the settings key, subkey "Rules", one subkey per rule
// ("1", "2", ...) with "Program" and "Title" (REG_SZ), "Action" (REG_DWORD, 0 hide, 1 hide
// to system tray), "When" (REG_DWORD, 0 appears, 1 minimised, 2 close button clicked) and
// "HotKey" (REG_SZ, a shortcut text as the main keys store theirs; empty for none).
//
// A rule whose stored data is bad (a value of another type, an action or "when" out of range, a key
// text that names no key, a text too long, neither program nor title) is skipped and named; it is
// never rewritten, and the other rules load all the same. Rules are saved one subkey at a time, so
// saving one never touches another, bad ones included.
#include <cstddef>
#include <vector>

#include "platform/HideRule.h"
#include "platform/Types.h"

namespace oxm {

inline constexpr char16_t RulesSubKey[] = u"Rules";
inline constexpr char16_t ValueRuleProgram[] = u"Program";
inline constexpr char16_t ValueRuleTitle[] = u"Title";
inline constexpr char16_t ValueRuleAction[] = u"Action";
inline constexpr char16_t ValueRuleWhen[] = u"When";
inline constexpr char16_t ValueRuleHotKey[] = u"HotKey";
// Longer texts are not a rule anyone typed: a program path fits MAX_PATH.
inline constexpr std::size_t kMaxRuleProgram = 260;
inline constexpr std::size_t kMaxRuleTitle = 1024;
inline constexpr std::size_t kMaxRuleHotKeyText = 64;

struct StoredHideRule {
    Text Key;  // the rule's subkey
    HideRule Rule;
};

struct StoredHideRules {
    std::vector<StoredHideRule> Rules;  // numbered subkeys in number order, then the others by name
    std::vector<Text> Skipped;          // subkeys of bad data, in the same order
    // The "Rules" key is there but cannot be opened: what it holds is unknown.
    bool Unreadable = false;
};

// Whether the rule could be stored and read back as it stands.
bool IsValidHideRule(const HideRule& rule);
StoredHideRules LoadHideRules();
// Stores a new rule under the lowest number that is neither listed nor there unlisted, and
// answers its subkey; an error when the "Rules" key cannot be opened to list them.
Text AddHideRule(const HideRule& rule);
void WriteHideRule(const Text& key, const HideRule& rule);
// An error when the rule's subkey is still there afterwards (it, or a key inside it, locked).
void DeleteHideRule(const Text& key);
// The status bar's text when the "Rules" key cannot be read, and the warning when a rule cannot
// be saved because of it.
inline constexpr char16_t MsgRulesUnreadable[] = u"Rules cannot be read: none is in use";
inline constexpr char16_t MsgRulesNotSaved[] =
    u"The rule cannot be saved: the stored rules cannot be read.";
// "%s" becomes the rule's subkey under the settings key (Rules\2).
inline constexpr char16_t MsgRuleNotRemoved[] =
    u"The rule cannot be removed: '%s' cannot be deleted";
// The status bar's text about skipped rules, e.g. "Rules 2, 5 skipped: bad stored data";
// empty when none was.
Text RulesSkippedText(const std::vector<Text>& skipped);

}  // namespace oxm
