// Buffer dumps and the stream-format guard.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/Log.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <gtest/gtest.h>

#include <utf8.h>

#include <iomanip>
#include <sstream>
#include <vector>

using namespace Oru::Wy::Core;

namespace {
// Each dump goes into a new stream, so the expected texts depend on the bytes and the separator
// alone. The separator stands between bytes only: three bytes give "01 AB FF" with no blank at the
// end, and a null separator joins the bytes as an empty one does.
std::string Hex(const std::vector<unsigned char>& bytes, const char* separator)
{
    std::ostringstream stream;
    Log::HexByteArray(stream, bytes.data(), bytes.size(), separator, -1);
    return stream.str();
}

std::string Utf8(const std::string& bytes, const char* separator)
{
    std::ostringstream stream;
    Log::Utf8Array(stream, bytes.data(), bytes.size(), separator, -1);
    return stream.str();
}
} // namespace

TEST(HexByteArrayTest, Formats)
{
    EXPECT_EQ("0A", Hex({0x0A}, " "));
    EXPECT_EQ("01 AB FF", Hex({0x01, 0xAB, 0xFF}, " "));
    EXPECT_EQ("01ABFF", Hex({0x01, 0xAB, 0xFF}, ""));
    EXPECT_EQ("0001", Hex({0x00, 0x01}, nullptr));
}

TEST(HexByteArrayTest, RestoresCallersFormat)
{
    std::ostringstream stream;
    stream << std::dec << std::setfill('*') << std::setw(8);
    const unsigned char bytes[] = {0xAB};
    Log::HexByteArray(stream, bytes, 1, " ", 24);
    // The dump must leave the caller's pending width of 8 as it found it. 171 then takes three of
    // the eight places and five asterisks fill the rest, right after the AB of the dump.
    EXPECT_EQ(8, stream.width());
    EXPECT_EQ('*', stream.fill());
    stream << 171;
    EXPECT_EQ("AB*****171", stream.str());
}

// A null buffer is accepted with a size of 0 and refused with a size of 1, before anything reaches
// the stream.
TEST(HexByteArrayTest, NullBuffer)
{
    std::ostringstream stream;
    EXPECT_NO_THROW(Log::HexByteArray(stream, nullptr, 0, " ", -1));
    EXPECT_EQ("", stream.str());
    try {
        Log::HexByteArray(stream, nullptr, 1, " ", -1);
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition buffer", e.what());
    }
    EXPECT_EQ("", stream.str());
}

TEST(AsciiArrayTest, NonPrintableBecomeFullStops)
{
    std::ostringstream stream;
    // 0x7E is the last printable ASCII character and stays a tilde, while 0x00 and 0x7F on either
    // side of the printable range become full stops.
    const unsigned char bytes[] = {0x41, 0x00, 0x7F, 0x7E};
    Log::AsciiArray(stream, bytes, sizeof bytes, -1);
    EXPECT_EQ("A..~", stream.str());
    EXPECT_THROW(Log::AsciiArray(stream, nullptr, 2, -1), Exception::PreCondition);
}

TEST(Utf8ArrayTest, SeparatorFollowsEveryCodePoint)
{
    EXPECT_EQ("a,b,", Utf8("ab", ","));
    // Two bytes form one code point here, so they give one full stop and one separator. Unlike in
    // the hexadecimal dump, the separator also follows the last item.
    EXPECT_EQ(".|", Utf8("\xC3\xA9", "|"));
    EXPECT_EQ("x.", Utf8("x\xE2\x82\xAC", nullptr));
    EXPECT_EQ("", Utf8("", ","));
}

TEST(Utf8ArrayTest, InvalidSequencesThrowAfterWhatWasWritten)
{
    // In order: a lead byte without its continuation, a surrogate, U+FFFE, U+FFFF, an overlong
    // zero and a stray continuation byte. The exceptions are those of the utf8 library.
    EXPECT_THROW(Utf8("\xC3", ""), utf8::not_enough_room);
    EXPECT_THROW(Utf8("\xED\xA0\x80", ""), utf8::invalid_code_point);
    EXPECT_THROW(Utf8("\xEF\xBF\xBE", ""), utf8::invalid_code_point);
    EXPECT_THROW(Utf8("\xEF\xBF\xBF", ""), utf8::invalid_code_point);
    EXPECT_THROW(Utf8("\xC0\x80", ""), utf8::invalid_utf8);
    EXPECT_THROW(Utf8("\x80", ""), utf8::invalid_utf8);

    std::ostringstream stream;
    const std::string bytes = "ok\xC3";
    EXPECT_THROW(Log::Utf8Array(stream, bytes.data(), bytes.size(), nullptr, -1), utf8::not_enough_room);
    EXPECT_EQ("ok", stream.str());
    EXPECT_THROW(Log::Utf8Array(stream, nullptr, 1, nullptr, -1), Exception::PreCondition);
}

TEST(RgbArrayTest, OneLinePerColour)
{
    std::ostringstream stream;
    const unsigned char bytes[] = {0x12, 0xAB, 0x05, 0x00, 0x00, 0xFF};
    // The size counts colours, not bytes: 2 stands for the six bytes above.
    Log::RgbArray(stream, bytes, 2);
    EXPECT_EQ("  0x12AB05 rgb( 18, 171,   5)\n"
              "  0x0000FF rgb(  0,   0, 255)\n",
              stream.str());
    // A plain 10 shows that neither the hexadecimal base nor the padding outlives the dump.
    stream << 10;
    EXPECT_EQ("  0x12AB05 rgb( 18, 171,   5)\n"
              "  0x0000FF rgb(  0,   0, 255)\n10",
              stream.str());
}

TEST(RgbArrayTest, NullBuffer)
{
    std::ostringstream stream;
    EXPECT_NO_THROW(Log::RgbArray(stream, nullptr, 0));
    try {
        Log::RgbArray(stream, nullptr, 1);
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition buffer", e.what());
    }
    EXPECT_EQ("", stream.str());
}

TEST(StreamFlagsGuardTest, ReplacesOnlyNumberFlagsAndRestoresOnThrow)
{
    std::ostringstream stream;
    stream << std::showpos << std::left << std::setfill('#');
    try {
        StreamFlagsGuard guard(stream, std::ios_base::hex | std::ios_base::uppercase, 4, '0');
        EXPECT_TRUE(stream.flags() & std::ios_base::showpos);
        EXPECT_FALSE(stream.flags() & std::ios_base::left);
        stream << 255;
        stream << std::boolalpha;
        // Leaving by an exception makes the guard's destructor do the restoring. It puts back the
        // flags as a whole, so the boolalpha set inside the block goes as well.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ("00FF", stream.str());
    EXPECT_TRUE(stream.flags() & std::ios_base::left);
    EXPECT_FALSE(stream.flags() & std::ios_base::boolalpha);
    EXPECT_EQ('#', stream.fill());
}
