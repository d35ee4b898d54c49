// The version reader: its path rules, the first word of a version file, and its cache.
#include "Oru/Wy/Core/VersionReader.h"

#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Oru::Testing::WhatOf;
using Oru::Wy::Core::Version;
using Oru::Wy::Core::VersionReader;
namespace Exception = Oru::Wy::Core::Exception;

class VersionReaderTest : public ::testing::Test
{
protected:
    void Write(const std::string& content) const
    {
        std::ofstream file(path, std::ios::trunc);
        file << content;
    }

    // The message of what Value throws, or the version it gives.
    std::string ValueOrError() const
    {
        try {
            return reader.Value().ToString();
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    Oru::Testing::TemporaryFolder folder{"version-reader"};
    const std::string path = (folder.Path() / "version.txt").string();
    VersionReader reader;
};

// Its tests start threads.
using VersionReaderThreadsTest = VersionReaderTest;

} // namespace

// An empty or relative path is refused and leaves the path that was set.
TEST_F(VersionReaderTest, PathMustBeAbsolute)
{
    reader.SetPath(path);
    const std::pair<std::string, std::string> refused[] = {
        {"", "PreCondition !filePath.empty() Missing filePath argument"},
        {"/", "PreCondition Path::IsRoot(filePath) filePath must be absolute"},
        {"version.txt", "PreCondition Path::IsRoot(filePath) filePath must be absolute"},
    };
    for (const auto& [candidate, message] : refused)
        EXPECT_EQ(message, WhatOf<Exception::PreCondition>([&] { reader.SetPath(candidate); }, "accepted"))
            << '"' << candidate << '"';
    EXPECT_EQ(path, reader.GetPath());
}

// The first word holds the version; missing parts are 0, later words are ignored.
TEST_F(VersionReaderTest, FirstWordOfTheFile)
{
    reader.SetPath(path);
    const std::pair<const char*, const char*> cases[] = {
        {"5.1", "5.1.0.0"},
        {"1.2.3.4 built on Monday\n", "1.2.3.4"},
        {"\n  2.7.1\n", "2.7.1.0"},
        {"7", "PostCondition count >= 2"},
        {"", "PostCondition count >= 2"},
        {"release 1.2", "PostCondition count >= 2"},
    };
    for (const auto& [content, expected] : cases) {
        reader.ClearCache();
        Write(content);
        EXPECT_EQ(expected, ValueOrError()) << '"' << content << '"';
    }
}

TEST_F(VersionReaderTest, MissingFileCannotBeRead)
{
    reader.SetPath(path);
    EXPECT_EQ("PreCondition file Cannot read " + path, ValueOrError());
    // A failed read leaves nothing cached: the next call reads again.
    Write("3.2");
    EXPECT_EQ("3.2.0.0", ValueOrError());
}

// Once read, a version stays until the cache is cleared; Read reads at once.
TEST_F(VersionReaderTest, CacheKeepsTheFirstVersion)
{
    reader.SetPath(path);
    Write("1.2");
    EXPECT_EQ(Version(1, 2, 0, 0), reader.Value());
    Write("3.4");
    EXPECT_EQ(Version(1, 2, 0, 0), reader.Value());
    reader.ClearCache();
    EXPECT_EQ(Version(3, 4, 0, 0), reader.Value());
    Write("5.6");
    reader.Read();
    EXPECT_EQ(Version(5, 6, 0, 0), reader.Value());
    // A bad file read on purpose keeps the cached version.
    Write("7");
    EXPECT_THROW(reader.Read(), Exception::PostCondition);
    EXPECT_EQ(Version(5, 6, 0, 0), reader.Value());
}

// 0.0.0.0 means "not read": such a file is read on every call.
TEST_F(VersionReaderTest, ZeroVersionIsReadEveryTime)
{
    reader.SetPath(path);
    Write("0.0.0.0");
    EXPECT_EQ(Version::Zero(), reader.Value());
    Write("0.1");
    EXPECT_EQ(Version(0, 1, 0, 0), reader.Value());
}

// First calls on several threads at once all see the complete version.
TEST_F(VersionReaderThreadsTest, ConcurrentFirstValues)
{
    reader.SetPath(path);
    Write("4.3.2.1");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (reader.Value() != Version(4, 3, 2, 1))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}
