#pragma once
// Where a window's minimise button is, from what the window manager says about its caption,
// never from the program that owns the window (which may not answer).
#include <array>
#include <cstdint>
#include <optional>

#include "platform/Types.h"

namespace oxm {

// TITLEBARINFO.rgstate: the title bar, a reserved slot, then the buttons.
enum CaptionPart : int {
    kTitleBar = 0,
    kMinimizeButton = 2,
    kMaximizeButton = 3,
    kHelpButton = 4,
    kCloseButton = 5
};
inline constexpr std::uint32_t kSTATE_SYSTEM_UNAVAILABLE = 0x0001;
inline constexpr std::uint32_t kSTATE_SYSTEM_INVISIBLE = 0x8000;
inline constexpr std::uint32_t kSTATE_SYSTEM_OFFSCREEN = 0x10000;

// One window's caption, in screen pixels.
struct CaptionInfo {
    Rect window;  // GetWindowRect
    // DWMWA_CAPTION_BUTTON_BOUNDS: the area of the caption buttons, relative to the window's
    // top-left corner; nothing where the window manager does not give it (Wine).
    std::optional<Rect> buttonBounds;
    Rect titleBar;                          // TITLEBARINFO.rcTitleBar
    std::array<std::uint32_t, 6> states{};  // TITLEBARINFO.rgstate
    // SM_CXSIZE and SM_CYSIZE at the window's DPI: one caption button.
    int buttonWidth = 0;
    int buttonHeight = 0;
};

// The minimise button's rectangle (right and bottom edges excluded); nothing when the window
// shows no usable one (no caption, no minimise box, a greyed one, off the screen).
std::optional<Rect> MinimizeButtonRect(const CaptionInfo& caption);
bool IsOnMinimizeButton(const CaptionInfo& caption, Point p);
// The same for the close button (kCloseButton), and which of the two buttons is at the
// point: kMinimizeButton, kCloseButton, or kTitleBar for neither.
std::optional<Rect> CaptionButtonRect(const CaptionInfo& caption, CaptionPart part);
CaptionPart CaptionButtonAt(const CaptionInfo& caption, Point p);

}  // namespace oxm
