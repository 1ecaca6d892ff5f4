#include "platform/CaptionButtons.h"

#include <algorithm>

namespace oxm {

namespace {
bool Shown(const CaptionInfo& c, int part) {
    return (c.states[static_cast<std::size_t>(part)] &
            (kSTATE_SYSTEM_INVISIBLE | kSTATE_SYSTEM_OFFSCREEN)) == 0;
}
}  // namespace

std::optional<Rect> MinimizeButtonRect(const CaptionInfo& c) {
    return CaptionButtonRect(c, kMinimizeButton);
}

std::optional<Rect> CaptionButtonRect(const CaptionInfo& c, CaptionPart part) {
    if (!Shown(c, kTitleBar) || !Shown(c, part)) return std::nullopt;
    if (c.states[static_cast<std::size_t>(part)] & kSTATE_SYSTEM_UNAVAILABLE) return std::nullopt;
    // The buttons sit at the right end of the caption, close outermost, then maximise, then
    // minimise, all of one width. The help button only ever shows without the other two.
    const int outer = part == kCloseButton
                          ? 0
                          : (Shown(c, kCloseButton) ? 1 : 0) + (Shown(c, kMaximizeButton) ? 1 : 0);
    // The window manager's bounds hold every button shown.
    const int all = (Shown(c, kCloseButton) ? 1 : 0) + (Shown(c, kMaximizeButton) ? 1 : 0) +
                    (Shown(c, kMinimizeButton) ? 1 : 0);

    Rect area;
    int width = 0;
    if (c.buttonBounds && c.buttonBounds->right > c.buttonBounds->left &&
        c.buttonBounds->bottom > c.buttonBounds->top) {
        const Rect& b = *c.buttonBounds;
        area = {c.window.left + b.left, c.window.top + b.top, c.window.left + b.right,
                c.window.top + b.bottom};
        width = (area.right - area.left) / std::max(all, 1);
    } else {
        if (c.buttonWidth <= 0 || c.buttonHeight <= 0) return std::nullopt;
        area = c.titleBar;
        area.bottom = std::min(c.titleBar.bottom, c.titleBar.top + c.buttonHeight);
        width = c.buttonWidth;
    }
    Rect button = area;
    button.right = area.right - outer * width;
    // A window too narrow for all its buttons shows only part of this one, or none of it.
    button.left = std::max(button.right - width, area.left);
    if (button.right <= button.left || button.bottom <= button.top) return std::nullopt;
    return button;
}

CaptionPart CaptionButtonAt(const CaptionInfo& c, Point p) {
    for (CaptionPart part : {kMinimizeButton, kCloseButton}) {
        const auto r = CaptionButtonRect(c, part);
        if (r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom) return part;
    }
    return kTitleBar;
}

bool IsOnMinimizeButton(const CaptionInfo& c, Point p) {
    return CaptionButtonAt(c, p) == kMinimizeButton;
}

}  // namespace oxm
