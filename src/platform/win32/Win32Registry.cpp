/*
 * Reads and writes values under HKEY_CURRENT_USER. Win32Registry strips trailing backslashes from
 * a settings path, opens or creates the key with full access, and returns a Win32RegKey that owns
 * the handle. Each Win32RegKey works only on its own key: it reads values with a size query
 * followed by a read, sets and deletes values, and lists or deletes subkeys. The handle is closed
 * when the Win32RegKey is destroyed.
 */
#include "platform/win32/Win32Registry.h"

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"

namespace oxm::win32 {
namespace {

class Win32RegKey : public IRegKey {
  public:
    explicit Win32RegKey(UniqueHkey key) : key_(std::move(key)) {}

    std::optional<RegValue> Query(const Text& name) override {
        RegValue v;
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS rc = RegQueryValueExW(key_.get(), W(name), nullptr, &type, nullptr, &size);
        // The value may grow between the two calls; ask again until the buffer is big enough.
        for (;;) {
            // The first call's status is also checked here, so a missing value gives nullopt at
            // once. ERROR_MORE_DATA means size now holds the needed length: for example, 10 bytes
            // were asked and 14 are now stored, so the buffer grows to 14 and the read repeats.
            if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return std::nullopt;
            v.data.resize(size);
            rc = RegQueryValueExW(key_.get(), W(name), nullptr, &type,
                                  v.data.empty() ? nullptr : v.data.data(), &size);
            if (rc == ERROR_SUCCESS) break;
        }
        // size now holds the bytes actually written, which may be fewer than the buffer holds.
        v.data.resize(size);
        v.type = type;
        return v;
    }

    bool Set(const Text& name, const RegValue& value) override {
        return RegSetValueExW(key_.get(), W(name), 0, value.type,
                              value.data.empty() ? nullptr : value.data.data(),
                              static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
    }

    bool Delete(const Text& name) override {
        return RegDeleteValueW(key_.get(), W(name)) == ERROR_SUCCESS;
    }

    std::vector<Text> SubKeyNames() override {
        std::vector<Text> names;
        // Key names are at most 255 characters.
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            const LSTATUS rc =
                RegEnumKeyExW(key_.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
            // ERROR_MORE_DATA marks a name too long for the buffer, so that name is skipped and
            // the walk goes on with the next index; any other error ends the list.
            if (rc == ERROR_NO_MORE_ITEMS || (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)) break;
            if (rc == ERROR_SUCCESS) names.push_back(FromW(name));
        }
        return names;
    }

    bool DeleteSubKey(const Text& name) override {
        return !name.empty() && RegDeleteTreeW(key_.get(), W(name)) == ERROR_SUCCESS;
    }

  private:
    UniqueHkey key_;
};

}  // namespace

namespace {
// The settings path ends in a backslash; the registry wants a plain subkey path.
Text SubKeyPath(const Text& path) {
    // Every trailing backslash goes: a path ending in two backslashes loses both, and a path of
    // only backslashes becomes empty.
    Text subkey = path;
    while (!subkey.empty() && subkey.back() == u'\\') subkey.pop_back();
    return subkey;
}
}  // namespace

bool Win32Registry::KeyExists(const Text& path) {
    HKEY raw = nullptr;
    const LSTATUS rc =
        RegOpenKeyExW(HKEY_CURRENT_USER, W(SubKeyPath(path)), 0, KEY_QUERY_VALUE, &raw);
    if (rc == ERROR_SUCCESS) RegCloseKey(raw);
    // Refused, or anything else but "not found": there is something there.
    return rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND;
}

std::unique_ptr<IRegKey> Win32Registry::OpenCurrentUser(const Text& path, bool create) {
    const Text subkey = SubKeyPath(path);
    HKEY raw = nullptr;
    // With create, an existing key is opened and a missing one is made. Either way full access is
    // asked, so a key that KeyExists counts as present because access was refused yields nullptr
    // here.
    LSTATUS rc =
        create ? RegCreateKeyExW(HKEY_CURRENT_USER, W(subkey), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &raw, nullptr)
               : RegOpenKeyExW(HKEY_CURRENT_USER, W(subkey), 0, KEY_ALL_ACCESS, &raw);
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32RegKey>(UniqueHkey(raw));
}

}  // namespace oxm::win32
