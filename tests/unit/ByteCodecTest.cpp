/*
 * Tests the little-endian helpers behind registry values. They write 32-bit numbers and UTF-16
 * text, and read them back with bounds checks that give nullopt rather than reach past the bytes,
 * even when an offset or count is near the size_t maximum.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/ByteCodec.h"
#include "platform/Registry.h"

namespace oxm {
namespace {

// Used as an offset or count, it makes any unchecked sum of position and length overflow.
constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max();

TEST(ByteCodec, WritesLowByteFirst) {
    Bytes out;
    PutU32Le(out, 0x12345678);
    PutUtf16Le(out, u"A\u00E9\U0001F600");  // a surrogate pair stays two units
    // 0x12345678 gives 78 56 34 12, and U+1F600 is the units D83D DE00, each written low byte
    // first.
    EXPECT_EQ(out, (Bytes{0x78, 0x56, 0x34, 0x12, 0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));

    // RegString adds a two-byte null, so the empty text is just 00 00.
    EXPECT_EQ(RegDword(1).data, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(RegString(u"ab").data, (Bytes{'a', 0, 'b', 0, 0, 0})) << "with its null";
    EXPECT_EQ(RegString(u"").data, (Bytes{0, 0}));
}

// Five bytes hold a whole number only at offsets 0 and 1. At 1 they read 01 02 03 F4, that is
// 0xF4030201.
TEST(ByteCodec, ReadsNumbersOnlyWhereFourBytesAre) {
    const Bytes bytes{0xAA, 0x01, 0x02, 0x03, 0xF4};
    struct Case {
        std::size_t at;
        std::optional<std::uint32_t> number;
    } const cases[] = {
        {0, 0x030201AA},   {1, 0xF4030201},   {2, std::nullopt},
        {5, std::nullopt}, {6, std::nullopt}, {kFar, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(GetU32Le(bytes, c.at), c.number) << "at " << c.at;
    EXPECT_EQ(GetU32Le(Bytes{}), std::nullopt);
}

TEST(ByteCodec, ReadsTextUpToItsNullAndNeverPastTheBytes) {
    //                 'h'        'i'        null       'x'        odd byte
    const Bytes bytes{0x68, 0x00, 0x69, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01};
    // A read takes up to units units from at, stops early at a null unit, and fails if the whole
    // span does not fit: five units need ten bytes and there are nine.
    struct Case {
        std::size_t at, units;
        std::optional<Text> text;
    } const cases[] = {
        {0, 2, u"hi"},
        {0, 4, u"hi"} /* stops at the null */,
        {6, 1, u"x"},
        {1, 1, u"\u6900"} /* wherever it is told */,
        {0, 0, u""},
        {9, 0, u""},
        {0, 5, std::nullopt} /* the odd byte is no unit */,
        {6, 2, std::nullopt},
        {10, 0, std::nullopt},
        {0, kFar, std::nullopt},
        {kFar, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUtf16Le(bytes, c.at, c.units), c.text) << "at " << c.at << ", " << c.units;

    EXPECT_EQ(GetUtf16Le(bytes), u"hi") << "a stored string ends at its null";
    EXPECT_EQ(GetUtf16Le(Bytes{0x41, 0x00, 0x42}), u"A") << "or at its last whole unit";
    EXPECT_EQ(GetUtf16Le(Bytes{}), u"");
}

TEST(ByteCodec, TextRoundTripsWhole) {
    const Text text = u"C:\\Program Files\\\u00C6bler\\\U0001F600.exe \uFFFF";
    Bytes bytes;
    PutUtf16Le(bytes, text);
    ASSERT_EQ(bytes.size(), 2 * text.size());
    EXPECT_EQ(GetUtf16Le(bytes, 0, text.size()), text);
    EXPECT_EQ(GetUtf16Le(RegString(text).data), text);
}

}  // namespace
}  // namespace oxm
