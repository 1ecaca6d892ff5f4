#pragma once
// The current user's registry through the W API. Keys are opened with KEY_ALL_ACCESS and
// closed when their IRegKey is destroyed.
#include "platform/Registry.h"

namespace oxm::win32 {

class Win32Registry : public IRegistry {
  public:
    std::unique_ptr<IRegKey> OpenCurrentUser(const Text& path, bool create) override;
    bool KeyExists(const Text& path) override;
};

}  // namespace oxm::win32
