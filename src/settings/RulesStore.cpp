#include "settings/RulesStore.h"

#include <algorithm>
#include <optional>

#include "hotkeys/ShortCut.h"
#include "platform/ByteCodec.h"
#include "platform/Error.h"
#include "platform/Platform.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"

namespace oxm {

namespace {
Text RulesPath() { return Text(AppRegistryKey) + RulesSubKey; }
Text RulePath(const Text& key) { return RulesPath() + u"\\" + key; }

// The number a subkey name spells, for ordering and for finding a free one; nullopt for any
// other name.
std::optional<std::uint32_t> NumberOf(const Text& name) {
    if (name.empty() || name.size() > 9) return std::nullopt;
    std::uint32_t n = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    return n;
}

Text Decimal(std::uint32_t n) {
    Text t;
    do {
        t.insert(t.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n);
    return t;
}

// A missing value is an empty text; one of another type, or longer than the limit, is bad.
bool ReadText(IRegKey& key, const Text& name, std::size_t limit, Text& out) {
    out.clear();
    auto v = key.Query(name);
    if (!v) return true;
    if (v->type != kREG_SZ) return false;
    out = GetUtf16Le(v->data);
    return out.size() <= limit;
}

// A missing number is 0 (hide, as it appears); one of another type or size, or above the
// highest, is bad.
bool ReadNumber(IRegKey& key, const Text& name, std::uint32_t highest, std::uint32_t& out) {
    out = 0;
    auto v = key.Query(name);
    if (!v) return true;
    if (v->type != kREG_DWORD || v->data.size() != 4) return false;
    out = GetU32Le(v->data).value_or(0);
    return out <= highest;
}

// A missing or empty key text is no key; a text that names no key is bad.
bool ReadHotKey(IRegKey& key, std::uint16_t& out) {
    Text text;
    if (!ReadText(key, ValueRuleHotKey, kMaxRuleHotKeyText, text)) return false;
    out = text.empty() ? 0 : TextToShortCut(text);
    return text.empty() || out != 0;
}

void SetOrFail(IRegKey& key, const Text& name, const RegValue& value) {
    if (!key.Set(name, value)) throw AppError(FormatMessageText(MsgRegSetDataFailed, name));
}

bool KeyOrder(const Text& a, const Text& b) {
    const auto na = NumberOf(a), nb = NumberOf(b);
    if (na && nb) return *na != *nb ? *na < *nb : a < b;
    if (na || nb) return na.has_value();
    return a < b;
}
}  // namespace

bool IsValidHideRule(const HideRule& rule) {
    if (rule.Program.empty() && rule.Title.empty()) return false;
    if (rule.Program.size() > kMaxRuleProgram || rule.Title.size() > kMaxRuleTitle) return false;
    // A stored text ends at its first null.
    if (rule.Program.find(u'\0') != Text::npos || rule.Title.find(u'\0') != Text::npos)
        return false;
    return rule.Action <= kRuleHideToTray && rule.When <= kWhenClosed &&
           (rule.HotKey == 0 || !ShortCutToText(rule.HotKey).empty());
}

StoredHideRules LoadHideRules() {
    StoredHideRules out;
    auto rules = Sys().registry->OpenCurrentUser(RulesPath(), /*create=*/false);
    if (!rules) {
        out.Unreadable = Sys().registry->KeyExists(RulesPath());
        return out;
    }
    std::vector<Text> names = rules->SubKeyNames();
    // A handful of names: an insertion sort is all it takes.
    for (std::size_t i = 1; i < names.size(); ++i)
        for (std::size_t j = i; j > 0 && KeyOrder(names[j], names[j - 1]); --j)
            names[j].swap(names[j - 1]);
    for (const Text& name : names) {
        auto key = Sys().registry->OpenCurrentUser(RulePath(name), /*create=*/false);
        StoredHideRule stored{name, {}};
        HideRule& r = stored.Rule;
        const bool good = key && ReadText(*key, ValueRuleProgram, kMaxRuleProgram, r.Program) &&
                          ReadText(*key, ValueRuleTitle, kMaxRuleTitle, r.Title) &&
                          ReadNumber(*key, ValueRuleAction, kRuleHideToTray, r.Action) &&
                          ReadNumber(*key, ValueRuleWhen, kWhenClosed, r.When) &&
                          ReadHotKey(*key, r.HotKey) && IsValidHideRule(r);
        if (good)
            out.Rules.push_back(std::move(stored));
        else
            out.Skipped.push_back(name);
    }
    return out;
}

Text AddHideRule(const HideRule& rule) {
    // A number not listed may still be taken by a rule that could not be listed: never
    // written over.
    auto rules = Sys().registry->OpenCurrentUser(RulesPath(), /*create=*/true);
    if (!rules) throw AppError(FormatMessageText(MsgRegSetDataFailed, RulesSubKey));
    const std::vector<Text> names = rules->SubKeyNames();
    std::uint32_t n = 1;
    auto taken = [&names](std::uint32_t n) {
        return std::any_of(names.begin(), names.end(),
                           [n](const Text& t) { return NumberOf(t) == n; }) ||
               Sys().registry->KeyExists(RulePath(Decimal(n)));
    };
    while (taken(n)) ++n;
    const Text key = Decimal(n);
    WriteHideRule(key, rule);
    return key;
}

void WriteHideRule(const Text& key, const HideRule& rule) {
    auto k = Sys().registry->OpenCurrentUser(RulePath(key), /*create=*/true);
    if (!k) throw AppError(FormatMessageText(MsgRegSetDataFailed, RulesSubKey + (u"\\" + key)));
    SetOrFail(*k, ValueRuleProgram, RegString(rule.Program));
    SetOrFail(*k, ValueRuleTitle, RegString(rule.Title));
    SetOrFail(*k, ValueRuleAction, RegDword(rule.Action));
    SetOrFail(*k, ValueRuleWhen, RegDword(rule.When));
    SetOrFail(*k, ValueRuleHotKey, RegString(ShortCutToText(rule.HotKey)));
}

void DeleteHideRule(const Text& key) {
    auto rules = Sys().registry->OpenCurrentUser(RulesPath(), /*create=*/false);
    if (rules && rules->DeleteSubKey(key)) return;
    // Gone already is gone; one still there would come back at the next start.
    if (Sys().registry->KeyExists(RulePath(key)))
        throw AppError(FormatMessageText(MsgRuleNotRemoved, RulesSubKey + (u"\\" + key)));
}

Text RulesSkippedText(const std::vector<Text>& skipped) {
    if (skipped.empty()) return {};
    Text t = skipped.size() == 1 ? u"Rule " : u"Rules ";
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        if (i) t += u", ";
        t += skipped[i];
    }
    return t + u" skipped: bad stored data";
}

}  // namespace oxm
