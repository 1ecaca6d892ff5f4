#include "platform/win32/ModulePath.h"

#include <vector>

#include "platform/win32/Convert.h"

namespace oxm::win32 {

Text ModuleFileName() {
    // MAX_PATH is not a limit for long-path-aware programs: grow until the path fits.
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return FromW(buf.data(), n);
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace oxm::win32
