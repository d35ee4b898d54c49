// The table of known firmware images.
#include "vorduc/Firmware.h"

#include <gtest/gtest.h>

using Oru::DevireController::Vorduc::Firmware;

// Catches versions outside the table read past it, and an empty entry taken for a known image.
TEST(FirmwareTest, TableShape)
{
    EXPECT_EQ(16, Firmware::GetCount());
    EXPECT_EQ(0, Firmware::GetCrc(0x110));
    EXPECT_EQ(0, Firmware::GetCrc(0x0FF));
    EXPECT_EQ(0, Firmware::GetCrc(0x100));
    EXPECT_EQ(0, Firmware::GetCrc(0x10F));
    EXPECT_EQ(0, Firmware::GetCrc(0xFFFF));
    EXPECT_EQ(0, Firmware::GetVersion(0x1234));
    // No image is known yet: a CRC of 0 names no version.
    EXPECT_EQ(0, Firmware::GetVersion(0));
    for (uint16_t version = 0x100; version < 0x110; ++version)
        EXPECT_EQ(0, Firmware::GetCrc(version)) << version;
}
