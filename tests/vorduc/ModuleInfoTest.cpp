// The module identity record: layout, parsing from the product string, names and versions.
#include "vorduc/ModuleInfo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace Oru::DevireController::Vorduc;

static_assert(offsetof(ModuleInfo, type) == 0);
static_assert(offsetof(ModuleInfo, position) == 2);
static_assert(offsetof(ModuleInfo, serialNumber) == 3);
static_assert(offsetof(ModuleInfo, hardwareVersion) == 14);
static_assert(offsetof(ModuleInfo, softwareVersion) == 19);

namespace {

class ModuleInfoTest : public ::testing::Test
{
protected:
    ModuleInfoTest()
    {
        std::memset(&_info, 0, sizeof _info);
        _info.type = 0xAB07;
        _info.position = static_cast<ModulePosition>(2);
    }

    ModuleInfo _info;
};

} // namespace

// Catches a parse that writes the high byte of the type or changes a refused record.
TEST_F(ModuleInfoTest, TryParse)
{
    const struct
    {
        const char* text;
        int offset;
        bool ok;
        int type;
        int position;
    } cases[] = {
        {"0x0003 TLE", 7, true, 0xAB03, 12},  {"0x0100TLI", 6, true, 0xAB00, 14}, {"0x00FF TLE", 7, false, 0xAB07, 2},
        {"0xZZZZ BRE", 7, true, 0xAB00, 0},   {"0x0003 tle", 7, false, 0xAB07, 2}, {"0x0003 TL", 7, false, 0xAB07, 2},
        {"0x0003", 7, false, 0xAB07, 2},      {"0x0003", 6, false, 0xAB07, 2},   {"0x04", 0, false, 0xAB07, 2},
    };
    for (const auto& c : cases) {
        ModuleInfo info = _info;
        EXPECT_EQ(c.ok, info.TryParse(c.text, c.offset)) << c.text;
        EXPECT_EQ(c.type, info.type) << c.text;
        EXPECT_EQ(c.position, static_cast<int>(info.position)) << c.text;
    }
}

// Catches names that read the type's high byte or drop the position.
TEST_F(ModuleInfoTest, NameAndVersion)
{
    _info.type = 0x0103;
    _info.position = static_cast<ModulePosition>(14);
    EXPECT_EQ("C_TBar-TopLeft", _info.GetName());
    _info.position = static_cast<ModulePosition>(12);
    EXPECT_EQ("C_TBar-TopLeft extern", _info.GetName());
    _info.type = 0xFF;
    EXPECT_EQ("-TopLeft extern", _info.GetName());
    _info.softwareVersion[0] = 3;
    _info.softwareVersion[1] = 2;
    _info.softwareVersion[2] = 1;
    EXPECT_EQ("1.2.3", _info.GetVersion());
    _info.softwareVersion[2] = 255;
    EXPECT_EQ("255.2.3", _info.GetVersion());
}
