#pragma once
// The keyboard layout's key names and the user's locale's text rules.
#include <cstdint>

#include "platform/Types.h"

namespace oxm {

class IKeyboardLayout {
  public:
    virtual ~IKeyboardLayout() = default;
    // MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16 passed to GetKeyNameTextW; empty when the
    // key has no scan code or no name.
    virtual Text KeyName(std::uint8_t vk) = 0;
    // CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, b) == CSTR_EQUAL.
    virtual bool EqualIgnoreCase(const Text& a, const Text& b) = 0;
    // LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING).
    virtual Text LowerCase(const Text& t) = 0;
};

}  // namespace oxm
