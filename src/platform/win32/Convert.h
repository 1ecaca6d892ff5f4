#pragma once
// The edge between portable values and Win32 ones.
#include <windows.h>

#include <string>

#include "platform/Types.h"

namespace oxm::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 code units");

// Window handles are 32-bit significant; widening by sign extension round-trips every one,
// high bit included.
inline HWND ToHwnd(WinHandle h) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<INT32>(h)));
}
inline WinHandle FromHwnd(HWND h) { return static_cast<WinHandle>(reinterpret_cast<UINT_PTR>(h)); }
inline HICON ToHicon(IconHandle i) { return reinterpret_cast<HICON>(static_cast<UINT_PTR>(i)); }
inline IconHandle FromHicon(HICON i) {
    return static_cast<IconHandle>(reinterpret_cast<UINT_PTR>(i));
}

inline const wchar_t* W(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
inline Text FromW(const wchar_t* s) {
    return s ? Text(reinterpret_cast<const char16_t*>(s)) : Text{};
}
inline Text FromW(const wchar_t* s, std::size_t n) {
    return Text(reinterpret_cast<const char16_t*>(s), n);
}
Text FromW(const std::wstring& s);

}  // namespace oxm::win32
