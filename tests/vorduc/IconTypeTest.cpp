// Icon names and their lookup.
#include "vorduc/IconType.h"

#include "Oru/Wy/Core/Exception.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <string>

// Catches a name table out of order: every name but the four repeated ones parses back to its value.
TEST(IconTypeTest, NamesRoundTrip)
{
    for (int value = 0; value < IconTypeHelper::Count; ++value) {
        const char* name = IconTypeHelper::ToString(static_cast<IconType>(value));
        ASSERT_NE(nullptr, name);
        ASSERT_STRNE("", name) << value;
        IconType parsed;
        ASSERT_TRUE(IconTypeHelper::TryParse(name, parsed)) << value;
        const bool repeated = value == 201 || value == 203 || value == 205 || value == 207;
        EXPECT_EQ(repeated ? value - 1 : value, static_cast<int>(parsed)) << name;
    }
}

// Catches single icons and pairs shifted against their values.
TEST(IconTypeTest, NamesAtTheirValues)
{
    const std::pair<int, const char*> cases[] = {
        {0, "empty"},        {1, "empty_Selected"}, {2, "BLACK"},        {3, "WHITE"},
        {4, "TOP"},          {95, "L5_top_Selected"}, {96, "ALL"},        {120, "E_E"},
        {168, "PGM"},        {199, "TAKE_Selected"}, {200, "ORU_TOP"},    {201, "ORU_TOP"},
        {203, "ORU_BOTTOM"}, {207, "QAV_BOTTOM"},    {208, "PGM_TOP"},    {212, "MULTI"},
        {213, "CAM_K"},      {214, "CAM_K_Selected"}, {216, "CAM_L_Selected"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_STREQ(name, IconTypeHelper::ToString(static_cast<IconType>(value))) << value;
    EXPECT_STREQ("", IconTypeHelper::ToString(static_cast<IconType>(217)));
    EXPECT_STREQ("", IconTypeHelper::ToString(static_cast<IconType>(0xFFFF)));
    EXPECT_EQ(201, static_cast<int>(IconType::ORU_TOP_2));
    EXPECT_EQ(216, static_cast<int>(IconType::CAM_L_Selected));
}

// Catches case-sensitive lookups, prefixes accepted, and a failed lookup leaving the old value.
TEST(IconTypeTest, TryParse)
{
    const struct
    {
        const char* text;
        bool ok;
        int type;
    } cases[] = {
        {"empty", true, 0},       {"EMPTY", true, 0},        {"Empty", true, 0},   {"cam_k_selected", true, 214},
        {"ORU_BOTTOM", true, 202}, {"qav_top", true, 204},    {"TAKE", true, 198},  {"TAKE ", false, 0},
        {"", false, 0},           {"TAK", false, 0},         {"nope", false, 0},   {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        IconType type = IconType::MULTI;
        EXPECT_EQ(c.ok, IconTypeHelper::TryParse(c.text, type)) << (c.text ? c.text : "(null)");
        EXPECT_EQ(c.type, static_cast<int>(type)) << (c.text ? c.text : "(null)");
    }
}

// Catches a refusal that is not the invalid-argument exception or loses the text.
TEST(IconTypeTest, ParseThrows)
{
    EXPECT_EQ(IconType::PLAY, IconTypeHelper::Parse("play"));
    EXPECT_EQ("IconType cannot parse nope",
              Oru::Testing::WhatOf<Oru::Wy::Core::Exception::InvalidArgument>([] { IconTypeHelper::Parse("nope"); },
                                                                              "no exception"));
}
