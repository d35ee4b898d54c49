// Tracer detection and the trace switches.
#include "vorduc/Trace.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

bool TracedWith(const std::string& status)
{
    Oru::Testing::TemporaryFolder folder("vorduc-status");
    const auto path = folder.Path() / "status";
    std::ofstream(path) << status;
    return IsDebuggerPresent(path.c_str());
}

} // namespace

// Catches a tracer field read beyond 1024 bytes, and a missing file or field taken as a tracer.
TEST(TraceTest, IsDebuggerPresent)
{
    EXPECT_FALSE(IsDebuggerPresent());
    EXPECT_FALSE(IsDebuggerPresent("/nonexistent/status"));
    EXPECT_FALSE(TracedWith("Name:\tx\nTracerPid:\t0\n"));
    EXPECT_TRUE(TracedWith("Name:\tx\nTracerPid:\t4242\nUid:\t0\n"));
    EXPECT_FALSE(TracedWith("Name:\tx\n"));
    EXPECT_FALSE(TracedWith(""));
    EXPECT_FALSE(TracedWith(std::string(1024, 'x') + "TracerPid:\t7\n"));
    EXPECT_TRUE(TracedWith(std::string(1000, 'x') + "TracerPid:\t7\n"));
}

// Catches switches that start set.
TEST(TraceTest, SwitchesStartOff)
{
    EXPECT_FALSE(verbose);
    EXPECT_FALSE(debug);
}
