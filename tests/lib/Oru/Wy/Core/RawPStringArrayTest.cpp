// The fixed-size array of length-prefixed strings: raw copies and the bounded view.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/RawPStringArray.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Oru::Testing::WhatOf;
using Oru::Wy::Core::RawPStringArray;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

using SmallArray = RawPStringArray<8>;
static_assert(sizeof(SmallArray) == 16);

std::vector<uint8_t> Bytes(const SmallArray& array)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(&array);
    return std::vector<uint8_t>(begin, begin + sizeof array);
}

std::vector<std::string> Strings(const SmallArray& array, int offset = 0)
{
    std::vector<std::string> strings;
    array.View(offset).AppendTo(strings);
    return strings;
}

// Used bytes 7, second word 0x11223344, records "ab" and "xyz", then one spare byte.
const std::vector<uint8_t> stored = {7, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 2, 'a', 'b', 3, 'x', 'y', 'z', 0};

} // namespace

// Catches a copy that skips the header or reorders the layout.
TEST(RawPStringArrayTest, WholeCopyIsTheStoredLayout)
{
    SmallArray array;
    EXPECT_EQ(std::vector<uint8_t>(16, 0), Bytes(array));
    array.SetRaw(stored.data(), stored.size());
    EXPECT_EQ(stored, Bytes(array));
    EXPECT_EQ(7u, array.UsedBytes());
    EXPECT_EQ((std::vector<std::string>{"ab", "xyz"}), Strings(array));
    EXPECT_EQ(5, array.View(5).IndexOf("ab"));
}

// Catches a partial copy that clears the bytes it was not given.
TEST(RawPStringArrayTest, PartialCopyKeepsTheBytesAfterIt)
{
    SmallArray array;
    array.SetRaw(stored.data(), stored.size());
    const std::vector<uint8_t> header = {3, 0, 0, 0, 0, 0, 0, 0};
    array.SetRaw(header.data(), header.size());
    EXPECT_EQ(3u, array.UsedBytes());
    EXPECT_EQ((std::vector<std::string>{"ab"}), Strings(array));
}

// Catches a copy that runs past the object or takes less than its header.
TEST(RawPStringArrayTest, SizesOutsideHeaderToWholeAreRejected)
{
    const std::vector<uint8_t> tooMuch(17, 0xFF);
    const std::pair<size_t, const char*> cases[] = {
        {0, "PreCondition size >= headerSize"},
        {7, "PreCondition size >= headerSize"},
        {17, "PreCondition size <= sizeof(*this)"},
    };
    for (const auto& [size, message] : cases) {
        SmallArray array;
        array.SetRaw(stored.data(), stored.size());
        EXPECT_EQ(message, WhatOf<Exception::PreCondition>([&] { array.SetRaw(tooMuch.data(), size); }, "no throw"))
            << size;
        EXPECT_EQ(stored, Bytes(array)) << size;
    }
}

// Catches a view that reads as many bytes as the stored word claims.
TEST(RawPStringArrayTest, ViewStopsAtTheCapacity)
{
    std::vector<uint8_t> bytes = stored;
    bytes[0] = 200;
    SmallArray array;
    array.SetRaw(bytes.data(), bytes.size());
    EXPECT_EQ(200u, array.StoredUsedBytes());
    EXPECT_EQ(8u, array.UsedBytes());
    // "ab", "xyz" and the spare byte as an empty string.
    EXPECT_EQ((std::vector<std::string>{"ab", "xyz", ""}), Strings(array));

    bytes[0] = 8;
    bytes[15] = 5;
    array.SetRaw(bytes.data(), bytes.size());
    EXPECT_THROW(Strings(array), Exception::PreCondition);
}
