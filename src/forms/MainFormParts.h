#pragma once
// Small helpers the parts of the main form share; not for use outside it.
#include <cstdint>
#include <memory>

#include "platform/Types.h"
#include "ui/Components.h"

namespace oxm::mainform {

// The tray menu's window items carry this Tag, and their window's handle in the Hint.
inline constexpr int kWindowItemTag = -1;

inline Text DecimalText(std::uint32_t v) {
    Text digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    return digits;
}

// The handle an item's hint was written from; 0 for anything else.
inline std::uint32_t ParseDecimal(const Text& t) {
    std::uint64_t v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return 0;
        v = v * 10 + static_cast<std::uint64_t>(c - u'0');
        if (v > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(v);
}

inline std::unique_ptr<ui::TMenuItem> Item(const char* name, const char16_t* caption, int tag = 0) {
    auto item = std::make_unique<ui::TMenuItem>(name, caption);
    item->Tag = tag;
    return item;
}

}  // namespace oxm::mainform
