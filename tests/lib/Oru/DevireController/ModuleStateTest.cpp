// Module state names.
#include "Oru/DevireController/ModuleState.h"

#include <gtest/gtest.h>

using namespace Oru::DevireController;

TEST(ModuleStateTest, NamesOfTheStates)
{
    const char* const names[] = {"Unknown",           "Recognized", "InUse",     "Booting", "BootLoader",
                                 "LeavingBootLoader", "Testing",    "Available", "Flashing"};
    for (int state = 0; state < 9; ++state)
        EXPECT_STREQ(names[state], ModuleStateHelper::GetString(state)) << state;
    EXPECT_STREQ("Available", ModuleStateHelper::GetString(static_cast<int>(ModuleState::Available)));
}

// States come from devices and requests: a value outside the table must not read past it.
TEST(ModuleStateTest, ValuesOutsideTheTableGiveAnEmptyName)
{
    for (const int state : {-1, 9, 100, -2147483647 - 1})
        EXPECT_STREQ("", ModuleStateHelper::GetString(state)) << state;
}
