// The stream-format guard of the hexadecimal dumps.
#include "vorduc/StreamFlags.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

using Oru::DevireController::Vorduc::HexFlags;
using Oru::DevireController::Vorduc::StreamFlags;

// Catches a guard that leaves the stream in hexadecimal or loses the caller's width and fill.
TEST(StreamFlagsTest, SwitchesAndRestores)
{
    std::ostringstream os;
    os.width(9);
    os.fill('#');
    {
        const HexFlags guard(os);
        EXPECT_EQ(2, os.width());
        EXPECT_EQ('0', os.fill());
        os << 10;
        os << ' ' << std::setw(2) << 255;
    }
    EXPECT_EQ(9, os.width());
    EXPECT_EQ('#', os.fill());
    os.width(0);
    os << ' ' << 10;
    EXPECT_EQ("0A FF 10", os.str());
    // The upper-case flag stays set.
    EXPECT_TRUE(os.flags() & std::ios_base::uppercase);
    os << ' ' << std::hex << 171;
    EXPECT_EQ("0A FF 10 AB", os.str());
}

// Catches template parameters that are not applied.
TEST(StreamFlagsTest, OtherParameters)
{
    std::ostringstream os;
    {
        const StreamFlags<std::ios_base::oct, 4, '_'> guard(os);
        os << 8;
    }
    os << ' ' << 8;
    EXPECT_EQ("__10 8", os.str());
}
