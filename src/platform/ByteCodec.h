#pragma once
// Little-endian numbers and UTF-16LE text as bytes: how the registry stores its values and how
// a command record carries its fields from one process to another. Reads never go past the
// bytes they are given, whatever those hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace oxm {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Four bytes, low first.
void PutU32Le(Bytes& out, std::uint32_t value);
// Two bytes a unit, low first; no null is added.
void PutUtf16Le(Bytes& out, const Text& text);

// The number in the four bytes at `at`; nothing when the bytes end before them.
std::optional<std::uint32_t> GetU32Le(ByteView bytes, std::size_t at = 0);
// The text in the `units` units at `at`, up to the first null among them; nothing when the
// bytes end before the units do.
std::optional<Text> GetUtf16Le(ByteView bytes, std::size_t at, std::size_t units);
// All the bytes as text, up to the first null: a stored string, whose odd last byte is half a
// unit and no part of it.
inline Text GetUtf16Le(ByteView bytes) { return *GetUtf16Le(bytes, 0, bytes.size() / 2); }

}  // namespace oxm
