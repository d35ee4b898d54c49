// The launcher program's fixed paths for one run: temporary folders over them in a private mount namespace, the package tool a stand-in, and a working folder with the log configuration.
#pragma once

#include "support/FakePackageTool.h"
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Oru::Testing {

// Inside the run: /tmp is a PrivateTmp, /usr/share, /var and /etc show the
// folders "share-upper", "var-upper" and "etc-upper" over the real ones,
// /usr/bin holds the stand-in of the package tool ("bin-upper/brelo"), /media is
// "media". The whole folder is also shown at its own path, so that the stand-in's
// absolute paths hold inside the run when the folder lies under /tmp. The log
// ("work/quellan.log") has one message per line; the working folder is "work".
class LauncherMounts
{
public:
    LauncherMounts()
    {
        for (const char* folder : {"work/config", "share-upper/config", "share-work", "var-upper",
                                   "var-work", "etc-upper", "etc-work", "bin-upper", "bin-work", "media"})
            std::filesystem::create_directories(Root() / folder);
        std::filesystem::create_directories(Root() / "runtime");
        chmod((Root() / "runtime").c_str(), 0700);
        WriteLogConfiguration("%m%n");
        // Where the folder itself is seen inside the run's /tmp.
        const std::filesystem::path temporary = std::filesystem::path("/tmp");
        const auto relative = Root().lexically_relative(temporary);
        if (!relative.empty() && *relative.begin() != "..")
            std::filesystem::create_directories(_tmp / relative.string());
        _tool = std::make_unique<FakePackageTool>(Root() / "bin-upper");
    }

    const std::filesystem::path& Root() const { return _root.Path(); }

    // The working folder's quellan-log.cfg: every logger at every level into "quellan.log",
    // appended, with the layout `pattern`.
    void WriteLogConfiguration(const std::string& pattern) const
    {
        std::ofstream(Root() / "work" / "config" / "quellan-log.cfg")
            << "log4cplus.rootLogger=TRACE, file\n"
               "log4cplus.appender.file=log4cplus::FileAppender\n"
               "log4cplus.appender.file.File=quellan.log\n"
               "log4cplus.appender.file.Append=true\n"
               "log4cplus.appender.file.layout=log4cplus::PatternLayout\n"
               "log4cplus.appender.file.layout.ConversionPattern="
            << pattern << "\n";
    }
    std::filesystem::path Work() const { return Root() / "work"; }
    // The run's /tmp and /usr/share/config.
    std::filesystem::path Temporary() const { return _tmp.Path(); }
    std::filesystem::path Configuration() const { return Root() / "share-upper" / "config"; }
    FakePackageTool& Tool() { return *_tool; }

    std::vector<BindMount> Mounts() const
    {
        const auto at = [this](const char* name) { return (Root() / name).string(); };
        return {OverlayMount("/etc", at("etc-upper"), at("etc-work")),
                OverlayMount("/var", at("var-upper"), at("var-work")),
                OverlayMount("/usr/share", at("share-upper"), at("share-work")),
                OverlayMount("/usr/bin", at("bin-upper"), at("bin-work")),
                {at("media"), "/media"},
                _tmp.Mount(),
                {Root().string(), Root().string()}};
    }

    // The offscreen platform; no i2cdump unless FakeI2cdump puts one first on PATH (the
    // system folders, where the real one would lie, are left out).
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment{
            "PATH=" + (Root() / "i2c").string() + ":/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
            "QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software",
            "XDG_RUNTIME_DIR=" + (Root() / "runtime").string()};
        // The sanitizer builds' settings reach the program as they reach the tests.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        return environment;
    }

    // An i2cdump on PATH that records its arguments in "i2cdump.args" and prints `dump`.
    void FakeI2cdump(const std::string& dump) const
    {
        std::filesystem::create_directories(Root() / "i2c");
        std::ofstream(Root() / "i2c" / "dump") << dump;
        const auto program = Root() / "i2c" / "i2cdump";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "echo \"$@\" > '"
                               << (Root() / "i2c" / "i2cdump.args").string() << "'\ncat '"
                               << (Root() / "i2c" / "dump").string() << "'\n";
        chmod(program.c_str(), 0755);
    }

    std::string Log() const { return Read(Work() / "quellan.log"); }

    // Polls the log every 10 ms until it holds `text`, for up to `limit`.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    TemporaryFolder _root{"quellan-program"};
    PrivateTmp _tmp{"quellan-program-tmp"};
    std::unique_ptr<FakePackageTool> _tool;
};

} // namespace Oru::Testing
