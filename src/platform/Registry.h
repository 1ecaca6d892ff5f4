#pragma once
// The current user's registry, reduced to what the settings store needs.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ByteCodec.h"
#include "platform/Types.h"

namespace oxm {

inline constexpr std::uint32_t kREG_NONE = 0;
inline constexpr std::uint32_t kREG_SZ = 1;
inline constexpr std::uint32_t kREG_EXPAND_SZ = 2;
inline constexpr std::uint32_t kREG_BINARY = 3;
inline constexpr std::uint32_t kREG_DWORD = 4;
inline constexpr std::uint32_t kREG_DWORD_BIG_ENDIAN = 5;
inline constexpr std::uint32_t kREG_LINK = 6;
inline constexpr std::uint32_t kREG_MULTI_SZ = 7;
inline constexpr std::uint32_t kREG_QWORD = 11;

struct RegValue {
    std::uint32_t type = kREG_NONE;
    std::vector<std::uint8_t> data;  // raw bytes as stored (strings: UTF-16LE with their nulls)
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

// A string as the registry stores it, with its terminating null.
inline RegValue RegString(const Text& s) {
    RegValue v{kREG_SZ, {}};
    v.data.reserve(2 * (s.size() + 1));
    PutUtf16Le(v.data, s);
    v.data.insert(v.data.end(), {0, 0});
    return v;
}

inline RegValue RegDword(std::uint32_t n) {
    RegValue v{kREG_DWORD, {}};
    PutU32Le(v.data, n);
    return v;
}

// An open key; closed when destroyed.
class IRegKey {
  public:
    virtual ~IRegKey() = default;
    // nullopt when the value does not exist.
    virtual std::optional<RegValue> Query(const Text& name) = 0;
    virtual bool Set(const Text& name, const RegValue& value) = 0;
    virtual bool Delete(const Text& name) = 0;
    // The names of the key's direct subkeys, in the registry's order.
    virtual std::vector<Text> SubKeyNames() = 0;
    // Deletes a direct subkey with everything under it; false when it could not be deleted.
    virtual bool DeleteSubKey(const Text& name) = 0;
};

class IRegistry {
  public:
    virtual ~IRegistry() = default;
    // A key under HKEY_CURRENT_USER opened with KEY_ALL_ACCESS; with create, made when missing.
    // nullptr when it cannot be opened.
    virtual std::unique_ptr<IRegKey> OpenCurrentUser(const Text& path, bool create) = 0;
    // Whether the key is there, whether or not it can be opened.
    virtual bool KeyExists(const Text& path) = 0;
};

}  // namespace oxm
