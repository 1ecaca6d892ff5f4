/*
 * Implements the keyboard-layout interface with Win32 calls: key names from scan codes, and
 * caseless comparison and lowercasing under the user's locale.
 */
#include "platform/win32/Win32Keyboard.h"

#include "platform/win32/Convert.h"

namespace oxm::win32 {

Text Win32Keyboard::KeyName(std::uint8_t vk) {
    // Extended-key and don't-care bits stay clear: the name is that of the plain scan code.
    LONG lparam = static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
    // A virtual key with no scan code in the current layout has no name.
    if (lparam == 0) return {};
    wchar_t buf[256] = {};
    int n = GetKeyNameTextW(lparam, buf, 256);
    if (n <= 0) return {};
    return FromW(buf);  // up to the first NUL
}

bool Win32Keyboard::EqualIgnoreCase(const Text& a, const Text& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, W(a), static_cast<int>(a.size()),
                          W(b), static_cast<int>(b.size())) == CSTR_EQUAL;
}

Text Win32Keyboard::LowerCase(const Text& t) {
    if (t.empty()) return t;
    const DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
    // With no buffer the call answers the length needed; the second call fills a string of that
    // size.
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, W(t), static_cast<int>(t.size()),
                                nullptr, 0, nullptr, nullptr, 0);
    // On failure the text comes back unchanged.
    if (n <= 0) return t;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, W(t), static_cast<int>(t.size()), out.data(), n,
                  nullptr, nullptr, 0);
    return FromW(out);
}

}  // namespace oxm::win32
