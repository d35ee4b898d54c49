// The texts of the communication result codes.
#include "Oru/DevireController/Communication/CommunicationError.h"

#include <gtest/gtest.h>

#include <climits>

using Oru::DevireController::Communication::CommunicationError;

// Zero, the success code, has an empty text rather than "Unknown". A code added below -13 needs a
// row here and moves the -14 that the next test expects to be unknown.
TEST(CommunicationErrorTest, EveryCodeHasItsText)
{
    const struct
    {
        // Literal numbers pin the code values themselves; the InvalidParam row follows its
        // constant.
        int code;
        const char* text;
    } cases[] = {
        {0, ""},
        {-1, "Input/output error"},
        {CommunicationError::InvalidParam, "Invalid parameter"},
        {-3, "Access denied (insufficient permissions)"},
        {-4, "No such device (it may have been disconnected)"},
        {-5, "Entity not found"},
        {-6, "Resource busy"},
        {-7, "Operation timed out"},
        {-8, "Overflow"},
        {-9, "Pipe error"},
        {-10, "System call interrupted (perhaps due to signal)"},
        {-11, "Insufficient memory"},
        {-12, "Operation not supported or unimplemented on this platform"},
        {-13, "Missing Jog cable"},
    };
    // EXPECT_EQ compares two plain char pointers by address, so matching by content needs a string
    // object on one side.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, CommunicationError::ToString(c.code)) << c.code;
}

// Codes beyond the table on either side, the extremes included, must not index outside it.
TEST(CommunicationErrorTest, OtherCodesAreUnknown)
{
    // 1 and -14 sit just outside the table's 0 to -13. INT_MIN has no positive counterpart in int,
    // so negating it before a range check would overflow.
    for (const int code : {1, 64, -14, -99, INT_MIN, INT_MAX})
        EXPECT_EQ("Unknown", CommunicationError::ToString(code)) << code;
}
