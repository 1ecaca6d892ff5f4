#include "platform/win32/Win32Keyboard.h"

#include "platform/win32/Convert.h"

namespace oxm::win32 {

Text Win32Keyboard::KeyName(std::uint8_t vk) {
    // Extended-key and don't-care bits stay clear: the name is that of the plain scan code.
    LONG lparam = static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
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

}  // namespace oxm::win32
