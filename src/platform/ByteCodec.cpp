/*
 * Writes and reads little-endian 32-bit numbers and UTF-16LE text in byte vectors; each reader
 * checks what is left before reading and answers nothing when it falls short.
 */
#include "platform/ByteCodec.h"

namespace oxm {

void PutU32Le(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutUtf16Le(Bytes& out, const Text& text) {
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

std::optional<std::uint32_t> GetU32Le(ByteView bytes, std::size_t at) {
    // Testing at > size first keeps size - at from wrapping below zero.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    // Shifts bytes in from the highest down: bytes 01 02 03 04 give 0x04030201.
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

std::optional<Text> GetUtf16Le(ByteView bytes, std::size_t at, std::size_t units) {
    // Compared as counts of what is left, so no sum can overflow.
    if (at > bytes.size() || (bytes.size() - at) / 2 < units) return std::nullopt;
    Text text;
    text.reserve(units);
    for (const std::uint8_t* p = bytes.data() + at; units-- > 0; p += 2) {
        const auto c = static_cast<char16_t>(p[0] | p[1] << 8);
        // Units after a null are never read.
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace oxm
