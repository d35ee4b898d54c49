// USB result texts on standard output.
#include "vorduc/PrintErrorCode.h"

#include "support/StreamWrites.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

std::string Printed(int result, const char* where)
{
    ::testing::internal::CaptureStdout();
    PrintErrorCode(result, where);
    return ::testing::internal::GetCapturedStdout();
}

} // namespace

// Catches a table off by one, results outside it read past the end, and output for successes.
TEST(PrintErrorCodeTest, Texts)
{
    const struct
    {
        int result;
        const char* where;
        const char* text;
    } cases[] = {
        {-7, "Discover", "Discover:code:-7 Operation timed out\n"},
        {-99, nullptr, "code:-99 Other error\n"},
        {-1, nullptr, "code:-1 Input/output error\n"},
        {-4, "Send", "Send:code:-4 No such device (it may have been disconnected)\n"},
        {-12, nullptr, "code:-12 Operation not supported or unimplemented on this platform\n"},
        {-13, nullptr, "code:-13 Other error\n"},
        {0, "x", ""},
        {12, nullptr, ""},
        {-2, "", ":code:-2 Invalid parameter\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Printed(c.result, c.where)) << c.result;
}

// Catches the text form not passing its text, and a hexadecimal stream state leaking into the code.
TEST(PrintErrorCodeTest, StringFormAndDecimalCode)
{
    ::testing::internal::CaptureStdout();
    std::cout << std::hex;
    PrintErrorCode(-10, std::string("Read"));
    std::cout << std::dec;
    EXPECT_EQ("Read:code:-10 System call interrupted (perhaps due to signal)\n",
              ::testing::internal::GetCapturedStdout());
}

// Catches the line written in pieces, which the module readers' lines could come between.
TEST(PrintErrorCodeTest, TheLineLeavesInOneWrite)
{
    std::vector<std::string> pieces;
    {
        Oru::Testing::StreamWrites writes(std::cout);
        PrintErrorCode(-4, "Send");
        pieces = writes.Pieces();
    }
    EXPECT_EQ(std::vector<std::string>{"Send:code:-4 No such device (it may have been disconnected)\n"}, pieces);
}
