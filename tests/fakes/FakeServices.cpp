/*
 * Implements the fakes' behaviour. The registry is a map from normalised key path to a map of
 * values, and FakeKey is the open handle that reads and writes through its FakeRegistry and logs
 * each write or delete in changes. Every FakeKey counts itself in openKeys while it lives, so a
 * test can see keys left open. The other fakes record their calls and answer from sets and maps
 * that the test fills.
 */
#include "fakes/FakeServices.h"

#include <algorithm>

namespace oxm::fake {

namespace {
// ASCII folding only, for registry paths and value names: u'Q' (0x51) plus 32 gives 0x71, u'q'.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

class FakeKey : public IRegKey {
  public:
    FakeKey(FakeRegistry& r, Text path) : r_(r), path_(std::move(path)) { ++r_.openKeys; }
    ~FakeKey() override { --r_.openKeys; }
    std::optional<RegValue> Query(const Text& name) override { return r_.Get(path_, name); }
    bool Set(const Text& name, const RegValue& v) override {
        // HasKey needs the key itself stored, so a key opened without create that exists only as
        // the parent of stored subkeys takes no writes.
        if (r_.refuseWrites || !r_.HasKey(path_)) return false;
        r_.Put(path_, name, v);
        r_.changes.push_back({'W', path_, name});
        return true;
    }
    bool Delete(const Text& name) override {
        auto k = r_.keys.find(path_);
        if (k == r_.keys.end()) return false;
        // Names are matched case-insensitively, but the change records the name as the caller
        // spelled it.
        for (auto it = k->second.begin(); it != k->second.end(); ++it)
            if (FakeRegistry::Normalise(it->first) == FakeRegistry::Normalise(name)) {
                k->second.erase(it);
                r_.changes.push_back({'D', path_, name});
                return true;
            }
        return false;
    }
    // Every stored key below this one names a direct subkey (its first path element).
    std::vector<Text> SubKeyNames() override {
        std::vector<Text> names;
        // With path "software\\a", the stored keys "software\\a\\b" and "software\\a\\b\\c" both
        // yield "b", and it is listed once, in the map's sorted order.
        const Text prefix = path_ + u"\\";
        for (const auto& [k, values] : r_.keys) {
            if (k.size() <= prefix.size() || k.compare(0, prefix.size(), prefix) != 0) continue;
            Text name = k.substr(prefix.size());
            name = name.substr(0, name.find(u'\\'));
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        return names;
    }
    bool DeleteSubKey(const Text& name) override {
        // Both parts are normalised, so sub compares directly with the stored keys.
        const Text sub = path_ + u"\\" + FakeRegistry::Normalise(name);
        // Every key of the tree is opened to be deleted: one that cannot be stops it whole.
        for (const Text& u : r_.unreadable) {
            const Text n = FakeRegistry::Normalise(u);
            // The "+1" includes the backslash, so "software\\ab" does not count as lying below
            // "software\\a".
            if (n == sub || n.compare(0, sub.size() + 1, sub + u"\\") == 0) return false;
        }
        const auto erased = std::erase_if(r_.keys, [&](const auto& kv) {
            return kv.first == sub || kv.first.compare(0, sub.size() + 1, sub + u"\\") == 0;
        });
        // When nothing is stored at or below the subkey, the call fails and no change is recorded.
        if (erased == 0) return false;
        r_.changes.push_back({'K', path_, name});
        return true;
    }

  private:
    FakeRegistry& r_;
    Text path_;
};
}  // namespace

// "Software\\Foo\\" becomes "software\\foo", so spellings that differ only in case or in a
// trailing separator name the same key.
Text FakeRegistry::Normalise(const Text& path) {
    Text out;
    for (char16_t c : path) out.push_back(Lower(c));
    while (!out.empty() && out.back() == u'\\') out.pop_back();
    return out;
}

std::unique_ptr<IRegKey> FakeRegistry::OpenCurrentUser(const Text& path, bool create) {
    // Opens are counted even when they are refused.
    ++opens;
    if (refuseOpen) return nullptr;
    Text n = Normalise(path);
    // An unreadable key fails to open, even with create.
    for (const Text& u : unreadable)
        if (Normalise(u) == n) return nullptr;
    if (!keys.count(n)) {
        // A key with stored subkeys exists, as their parent does in the real registry.
        const bool parent = std::any_of(keys.begin(), keys.end(), [&n](const auto& kv) {
            return kv.first.compare(0, n.size() + 1, n + u"\\") == 0;
        });
        // An implied parent opens without being stored, so a later Set on it fails.
        if (!create && !parent) return nullptr;
        if (create) keys[n];
    }
    return std::make_unique<FakeKey>(*this, n);
}

// Unlike HasKey, a key exists here if it is stored, if it is implied by stored subkeys, or if it
// is listed as unreadable.
bool FakeRegistry::KeyExists(const Text& path) {
    const Text n = Normalise(path);
    return std::any_of(keys.begin(), keys.end(),
                       [&n](const auto& kv) {
                           return kv.first == n ||
                                  kv.first.compare(0, n.size() + 1, n + u"\\") == 0;
                       }) ||
           std::any_of(unreadable.begin(), unreadable.end(),
                       [&n](const Text& u) { return Normalise(u) == n; });
}

bool FakeRegistry::HasKey(const Text& path) const { return keys.count(Normalise(path)) != 0; }
void FakeRegistry::CreateKey(const Text& path) { keys[Normalise(path)]; }
void FakeRegistry::DeleteKey(const Text& path) { keys.erase(Normalise(path)); }

std::optional<RegValue> FakeRegistry::Get(const Text& path, const Text& name) const {
    auto k = keys.find(Normalise(path));
    if (k == keys.end()) return std::nullopt;
    for (auto& [n, v] : k->second)
        if (Normalise(n) == Normalise(name)) return v;
    return std::nullopt;
}

void FakeRegistry::Put(const Text& path, const Text& name, RegValue v) {
    // Indexing with [] creates the key if it is missing. An existing value keeps the spelling of
    // its first name, and a new one is stored under the name as given.
    auto& vals = keys[Normalise(path)];
    for (auto& [n, old] : vals)
        if (Normalise(n) == Normalise(name)) {
            old = std::move(v);
            return;
        }
    vals[name] = std::move(v);
}

void FakeRegistry::PutDword(const Text& path, const Text& name, std::uint32_t v) {
    // The value is stored little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
    RegValue r{
        kREG_DWORD,
        {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
    Put(path, name, r);
}

RegValue FakeRegistry::StringValue(const Text& s, std::uint32_t type) {
    RegValue r{type, {}};
    // Each character is stored low byte first, so u"ab" gives 61 00 62 00 00 00.
    for (char16_t c : s) {
        r.data.push_back(std::uint8_t(c));
        r.data.push_back(std::uint8_t(c >> 8));
    }
    r.data.push_back(0);
    r.data.push_back(0);
    return r;
}

void FakeRegistry::PutString(const Text& path, const Text& name, const Text& s,
                             std::uint32_t type) {
    Put(path, name, StringValue(s, type));
}

std::optional<std::uint32_t> FakeRegistry::Dword(const Text& path, const Text& name) const {
    auto v = Get(path, name);
    // A value of any length other than four bytes reads as missing.
    if (!v || v->type != kREG_DWORD || v->data.size() != 4) return std::nullopt;
    return std::uint32_t(v->data[0]) | std::uint32_t(v->data[1]) << 8 |
           std::uint32_t(v->data[2]) << 16 | std::uint32_t(v->data[3]) << 24;
}

std::optional<Text> FakeRegistry::String(const Text& path, const Text& name) const {
    auto v = Get(path, name);
    if (!v || (v->type != kREG_SZ && v->type != kREG_EXPAND_SZ)) return std::nullopt;
    Text s;
    // Pairs are read up to the first null or the end; a trailing odd byte is ignored.
    for (std::size_t i = 0; i + 1 < v->data.size(); i += 2) {
        char16_t c = char16_t(v->data[i] | v->data[i + 1] << 8);
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

Text FakeKeyboard::KeyName(std::uint8_t vk) {
    auto it = names.find(vk);
    // An unlisted key code has an empty name.
    return it == names.end() ? Text{} : it->second;
}

namespace {
// The locale's lower case as far as the fake knows it: A-Z and the Latin-1 capitals.
char16_t LocaleLower(char16_t c) {
    // 0xC0 to 0xDE are the Latin-1 capitals; 0xD7, the multiplication sign, is left alone. For
    // example, 0xC9 (É) becomes 0xE9 (é).
    return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)
               ? static_cast<char16_t>(c + 32)
               : c;
}
}  // namespace

// The real comparison folds case beyond ASCII too: É and é are equal.
bool FakeKeyboard::EqualIgnoreCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LocaleLower(a[i]) != LocaleLower(b[i])) return false;
    return true;
}

Text FakeKeyboard::LowerCase(const Text& t) {
    Text out = t;
    for (char16_t& c : out) c = LocaleLower(c);
    return out;
}

bool FakeNotifyIcons::Add(const NotifyIconRecord& r) {
    // The call is logged before the check. A duplicate owner and id fails and keeps the first
    // record.
    calls.emplace_back('A', r);
    auto key = std::make_pair(r.owner, r.id);
    if (icons.count(key)) return false;
    icons[key] = r;
    return true;
}

bool FakeNotifyIcons::Modify(const NotifyIconRecord& r) {
    calls.emplace_back('M', r);
    auto key = std::make_pair(r.owner, r.id);
    // Only an icon that already exists can be modified.
    if (!icons.count(key)) return false;
    icons[key] = r;
    return true;
}

bool FakeNotifyIcons::Delete(const NotifyIconRecord& r) {
    calls.emplace_back('D', r);
    // Deletion matches on owner and id alone.
    return icons.erase({r.owner, r.id}) != 0;
}

std::uint16_t FakeHotkeys::AddGlobalAtom(const Text& name) {
    ++atomCalls;
    auto it = atoms.find(name);
    if (it != atoms.end()) return it->second;
    // New names get 0xC100 plus the number of atoms so far: the first gets 0xC100 and the second
    // 0xC101. A repeated name gets its earlier atom back.
    std::uint16_t a = std::uint16_t(0xC100 + atoms.size());
    atoms[name] = a;
    return a;
}

bool FakeHotkeys::IsRegistered(std::uint32_t mods, std::uint32_t vk) const {
    return std::any_of(registered.begin(), registered.end(),
                       [&](const Reg& r) { return r.mods == mods && r.vk == vk; });
}

bool FakeHotkeys::RegisterHotKey(WinHandle w, int id, std::uint32_t mods, std::uint32_t vk) {
    // A combination is refused if it is held by any window under any id. The same window and id
    // with another combination adds a second entry.
    if (takenElsewhere.count({mods, vk}) || IsRegistered(mods, vk)) return false;
    registered.push_back({w, id, mods, vk});
    return true;
}

bool FakeHotkeys::UnregisterHotKey(WinHandle w, int id) {
    // Every entry with this window and id is removed.
    auto n = std::erase_if(registered, [&](const Reg& r) { return r.w == w && r.id == id; });
    return n != 0;
}

std::intptr_t FakeShell::Execute(WinHandle owner, const Text& verb, const Text& file,
                                 const Text& params, const Text& dir, int show) {
    calls.push_back({owner, verb, file, params, dir, show});
    // The file is matched by its exact text.
    return missing.count(file) ? 2 : 42;
}

bool FakeSingleInstance::CreateMutexAlreadyExists(const Text& name) {
    created.push_back(name);
    // The insert reports whether the name was new, so this returns true for a name that was preset
    // or created earlier.
    return !existing.insert(name).second;
}

}  // namespace oxm::fake
