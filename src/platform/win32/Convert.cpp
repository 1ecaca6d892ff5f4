/*
 * Converts a std::wstring to Text by its length, so embedded NULs are kept.
 */
#include "platform/win32/Convert.h"

namespace oxm::win32 {
Text FromW(const std::wstring& s) { return FromW(s.c_str(), s.size()); }
}  // namespace oxm::win32
