// Module state names, bring-up modes and key states.
#include "vorduc/KeyState.h"
#include "vorduc/ModuleMode.h"
#include "vorduc/ModuleState.h"

#include <gtest/gtest.h>

using namespace Oru::DevireController::Vorduc;

static_assert(sizeof(KeyState) == 1);

// Catches a name table off by one and values outside it read past the end.
TEST(ModuleStateTest, Names)
{
    const char* const names[] = {"Unknown",           "InUse",   "Booting",   "BootLoader",
                                 "LeavingBootLoader", "Testing", "Available", "Flashing"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(names[i], ModuleStateHelper::GetName(static_cast<ModuleState>(i)));
    EXPECT_STREQ("Unknown", ModuleStateHelper::GetName(static_cast<ModuleState>(8)));
    EXPECT_STREQ("Unknown", ModuleStateHelper::GetName(static_cast<ModuleState>(-1)));
    EXPECT_EQ(2, static_cast<int>(ModuleMode::BootLoader));
    EXPECT_EQ(4, static_cast<int>(KeyState::JustReleased));
}
