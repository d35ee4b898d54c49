// The built-in icon names.
#include "Oru/DevireController/Features/IconHelper.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Oru::DevireController::Features::IconHelper;

// Pins the built-in icon names to their ids. A sample is compared by value, then the whole table
// is checked for duplicates and for selected forms that directly follow their plain icon. Ids past
// the end must give an empty string, not a null pointer.
TEST(IconHelperTest, SampleOfIdsAndNames)
{
    const struct
    {
        unsigned int id;
        const char* name;
    } cases[] = {
        {0, "empty"},           {1, "empty_Selected"},    {2, "BLACK"},         {3, "WHITE"},
        {4, "TOP"},             {7, "BOTTOM_Selected"},   {8, "A_bottom"},      {11, "A_top_Selected"},
        {36, "H_bottom"},       {39, "H_top_Selected"},   {40, "Empty"},        {41, "Empty_Selected"},
        {42, "ALL"},            {43, "ALL_Selected"},     {48, "CAM_A"},        {70, "CAM_L"},
        {72, "E_E"},            {88, "LEVER"},            {89, "LEVER_Selected"}, {118, "PGM3"}, {124, "PGM"},
        {156, "TAKE"},          {157, "TAKE_Selected"},   {158, "FIRST"},       {190, "AUXCLIP"},
        {192, "A_01"},          {208, "TAKE_FX"},         {210, "VAR_MAX"},     {211, "VAR_MAX_Selected"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, IconHelper::GetString(c.id)) << c.id;
}

// The pairing that ToggleIcon relies on: every odd id is its even neighbour selected, except WHITE.
TEST(IconHelperTest, OddIdsAreTheSelectedFormsAndNamesAreUnique)
{
    std::set<std::string> names;
    // The comparison is case-sensitive, so "empty" at 0 and "Empty" at 40 count as different
    // names.
    for (unsigned int id = 0; id < IconHelper::Count; ++id)
        EXPECT_TRUE(names.insert(IconHelper::GetString(id)).second) << id;
    // Starts at 4 because 2 and 3, BLACK and WHITE, are no pair; the sample above covers 0 and 1.
    for (unsigned int id = 4; id < IconHelper::Count; id += 2)
        EXPECT_EQ(std::string(IconHelper::GetString(id)) + "_Selected", IconHelper::GetString(id + 1)) << id;
}

// Ids from a request or an icon pack must never read past the table.
TEST(IconHelperTest, IdsBeyondTheTableHaveAnEmptyName)
{
    EXPECT_EQ(212u, IconHelper::Count);
    // 212 is the first id past the end, and 0xFFFFFFFF would slip through a signed comparison as
    // -1.
    for (const unsigned int id : {212u, 213u, 1000u, 0xFFFFFFFFu})
        EXPECT_STREQ("", IconHelper::GetString(id)) << id;
}
