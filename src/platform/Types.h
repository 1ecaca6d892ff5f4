#pragma once
// Plain values shared by the portable code and the platform layer.
#include <cstdint>
#include <string>

namespace oxm {

// A top-level window handle. Window handles are 32-bit significant on every Windows
// architecture, so portable code carries them as an unsigned 32-bit number; 0 means none.
using WinHandle = std::uint32_t;

// An icon handle as the platform gives it (pointer-sized). Icons taken from other windows
// are borrowed: nothing in the program destroys them.
using IconHandle = std::uint64_t;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The platform's WINDOWPLACEMENT, field for field after its length, which the platform
// layer fills in.
struct WindowPlacement {
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    Point minPosition;
    Point maxPosition;
    Rect normalPosition;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

inline constexpr std::uint32_t SW_HIDE_ = 0;
inline constexpr std::uint32_t SW_SHOWNORMAL_ = 1;
inline constexpr std::uint32_t SW_SHOWMINIMIZED_ = 2;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED_ = 3;

// Window messages the program's own logic names.
inline constexpr std::uint32_t kWM_QUERYENDSESSION = 0x0011;
inline constexpr std::uint32_t kWM_GETICON = 0x007F;
inline constexpr std::uint32_t kWM_HOTKEY = 0x0312;
inline constexpr std::uint32_t kWM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t kWM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t kWM_USER = 0x0400;

using Text = std::u16string;

}  // namespace oxm
