// The picture record's layout and its one-line text form.
#include "vorduc/IconInfo.h"

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <iomanip>
#include <sstream>

static_assert(offsetof(IconInfo, width) == 0);
static_assert(offsetof(IconInfo, height) == 2);
static_assert(offsetof(IconInfo, bits) == 4);
static_assert(offsetof(IconInfo, type) == 5);
static_assert(offsetof(IconInfo, crc) == 6);
static_assert(offsetof(IconInfo, time) == 8);

namespace {

// The local time zone UTC for the test; the environment is put back after every test.
class IconInfoTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }

    static std::string Text(const IconInfo& info)
    {
        std::ostringstream os;
        os << info;
        return os.str();
    }
};

} // namespace

// Catches the CRC in upper case or without its fill, the bits written as a character, and a wrong time.
TEST_F(IconInfoTextTest, Examples)
{
    EXPECT_EQ("0x3a30 2018-02-16 08:01:20 48x16 4 empty", Text(IconInfo{48, 16, 4, 0, 0x3A30, 0x5a868fd0}));
    EXPECT_EQ("0x000f 1970-01-01 00:00:00 256x64 4 WHITE", Text(IconInfo{256, 64, 4, 3, 0x000F, 0}));
    EXPECT_EQ("0xffff 2018-02-16 08:01:20 48x16 1 CAM_L_Selected",
              Text(IconInfo{48, 16, 1, 216, 0xFFFF, 0x5a868fd0}));
    // A type outside the table ends the line with the bits and a blank.
    EXPECT_EQ("0x0001 2018-02-16 08:01:20 48x16 4 ", Text(IconInfo{48, 16, 4, 217, 1, 0x5a868fd0}));
}

// Catches a stream left in hexadecimal, upper case or with the record's fill.
TEST_F(IconInfoTextTest, StreamStateAfterwards)
{
    std::ostringstream os;
    os << std::uppercase << std::setfill('*');
    os << IconInfo{48, 16, 4, 0, 0xAB, 0} << ' ' << 255 << ' ' << std::hex << 171;
    EXPECT_EQ("0x00ab 1970-01-01 00:00:00 48x16 4 empty 255 AB", os.str());
    EXPECT_EQ('*', os.fill());
}
