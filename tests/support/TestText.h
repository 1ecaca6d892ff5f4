#pragma once
// Texts in test messages and comparisons: UTF-16 (the program's Text, or a Win32 wide string)
// as plain ASCII. Code units below 128 stay as they are, others are written \u{hex}, so two
// texts read the same only when they are the same.
#include <string>

namespace oxm::test {

template <class Char>
std::string NarrowUnits(const std::basic_string<Char>& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (Char c : text) {
        const auto u = static_cast<unsigned long>(c);
        if (u < 128) {
            s += static_cast<char>(u);
            continue;
        }
        std::string hex;
        for (unsigned long v = u; v != 0; v >>= 4) hex.insert(hex.begin(), kHex[v & 15]);
        s += "\\u{" + hex + "}";
    }
    return s;
}

inline std::string Narrow(const std::u16string& text) { return NarrowUnits(text); }
inline std::string Narrow(const std::wstring& text) { return NarrowUnits(text); }

}  // namespace oxm::test
