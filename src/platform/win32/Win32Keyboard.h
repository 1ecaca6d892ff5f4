#pragma once
// Key names from the active keyboard layout; text comparison under the user's locale.
#include "platform/Keyboard.h"

namespace oxm::win32 {

class Win32Keyboard : public IKeyboardLayout {
  public:
    Text KeyName(std::uint8_t vk) override;
    bool EqualIgnoreCase(const Text& a, const Text& b) override;
    Text LowerCase(const Text& t) override;
};

}  // namespace oxm::win32
