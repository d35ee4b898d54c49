// Tests of the legacy panel's module records and of made-up records.
#include "Oru/DevireController/Fakes/LegacyPmx.h"
#include "Oru/DevireController/Fakes/ModuleInfoTessolanFactory.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Oru::DevireController::ModulePosition;
using Oru::DevireController::ModuleType;
using Oru::DevireController::Fakes::LegacyPmx;
using Oru::DevireController::Fakes::ModuleInfoTessolanFactory;
using Oru::Wy::Core::Version;

// Checks a fixed table of five module records and a factory that builds single records from a
// type, a position and a version. The table tests read the records by index, then step just past
// both ends, where an exception is expected instead of a record. The factory tests start with the
// full call and then leave out arguments, so that the defaults show. No state is shared, so the
// tests can run in any order.
TEST(LegacyPmxTest, RecordsInTableOrder)
{
    struct Row
    {
        ModuleType type;
        uint8_t position;
    };
    const Row rows[] = {{ModuleType::E_10Buttons, 2},
                        {ModuleType::A_10Buttons, 14},
                        {ModuleType::B_7Buttons, 10},
                        {ModuleType::C_TBar, 6},
                        {ModuleType::D_Jog, 2}};
    // Stops the test on a different count, because the loop below relies on five valid indexes.
    ASSERT_EQ(LegacyPmx::GetCount(), 5);
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const auto& record = LegacyPmx::Get(index);
        EXPECT_EQ(record.GetType(), rows[index].type);
        EXPECT_EQ(static_cast<uint8_t>(record.GetPosition()), rows[index].position);
        // Serial and hardware version fill their fields without a NUL.
        EXPECT_EQ(std::memcmp(record.serial, "12345678901", 11), 0);
        EXPECT_EQ(record.GetSerial(), "12345678901");
        EXPECT_EQ(record.GetHardwareVersion(), "12345");
        // The version is stored in reverse order: bytes 21, 1, 1 read back as 1.1.21, and the
        // fourth part reads as 0.
        EXPECT_EQ(record.softwareVersion[0], 0x15);
        EXPECT_EQ(record.softwareVersion[1], 0x01);
        EXPECT_EQ(record.softwareVersion[2], 0x01);
        EXPECT_EQ(record.GetSoftwareVersion(), Version(1, 1, 21, 0));
    }
}

TEST(LegacyPmxTest, IndexOutsideTableThrows)
{
    // The nearest invalid indexes on either side of 0 to 4.
    for (int index : {-1, 5}) {
        try {
            LegacyPmx::Get(index);
            // Reached only when Get returned without throwing.
            ADD_FAILURE() << index;
        } catch (const Oru::Wy::Core::Exception::PreCondition& error) {
            EXPECT_NE(std::string(error.what()).find("PreCondition index >= 0 && index < GetCount()"),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(LegacyPmxTest, VersionAndDefaultPosition)
{
    EXPECT_EQ(LegacyPmx::GetVersion(), Version(0, 21, 1, 0));
    EXPECT_EQ(static_cast<int>(LegacyPmx::GetDefaultPosition()), 14);
}

TEST(ModuleInfoTessolanFactoryTest, RecordOfTypePositionAndVersion)
{
    const auto record = ModuleInfoTessolanFactory::Create(ModuleType::F_4Buttons, ModulePosition::Top,
                                                          Version(3, 2, 1, 9));
    EXPECT_EQ(record->GetType(), ModuleType::F_4Buttons);
    EXPECT_EQ(record->GetPosition(), ModulePosition::Top);
    // Plain char may be signed, so 0xFF could compare as -1 without the cast.
    for (char byte : record->serial)
        EXPECT_EQ(static_cast<uint8_t>(byte), 0xFF);
    for (char byte : record->hardwareVersion)
        EXPECT_EQ(static_cast<uint8_t>(byte), 0xFF);
    EXPECT_EQ(record->softwareVersion[0], 1);
    EXPECT_EQ(record->softwareVersion[2], 3);
    // The fourth part, 9, has no place in the record and comes back as 0.
    EXPECT_EQ(record->GetSoftwareVersion(), Version(3, 2, 1, 0));
}

TEST(ModuleInfoTessolanFactoryTest, Defaults)
{
    const auto atPosition = ModuleInfoTessolanFactory::Create(ModuleType::C_TBar, ModulePosition::Left);
    EXPECT_EQ(atPosition->GetSoftwareVersion(), Version(0, 21, 1, 0));
    const auto typeOnly = ModuleInfoTessolanFactory::Create(ModuleType::C_TBar);
    // A call with only a type gives 12 here, not the 14 of LegacyPmx::GetDefaultPosition().
    EXPECT_EQ(static_cast<int>(typeOnly->GetPosition()), 12);
    EXPECT_EQ(typeOnly->GetSoftwareVersion(), Version(0, 21, 1, 0));
}

} // namespace
