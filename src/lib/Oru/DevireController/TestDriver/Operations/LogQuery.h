// The routes that serve the program's log files, which lie where the log back end's file appender writes.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/Operations/ILogQuery.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class IFileQuery;

// Reads through the file group of the log folder. AddRoutes (on the
// program's thread) first moves that group's directory and the default name
// to the file of the log back end's file appender; the routes run on the web
// server's worker threads, several at a time.
class LogQuery : public Communication::IRouter, public ILogQuery
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The log folder's file group starts here.
    static constexpr const char* DefaultFolder = "/var/log/ORULogs/pmx-wyn/devire";
    static constexpr const char* DefaultFileName = "devire.all.log";

    // The logger may be null. The factory and the file group must outlive the routes.
    LogQuery(ILogger* logger, Communication::ResponseFactory& factory, IFileQuery& files,
             std::string defaultFileName = DefaultFileName);

    // Initialize, then GET prefix/current, prefix/content, prefix and prefix/tail.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    std::string FilePath(std::string_view name) const override;
    // In-process, an absolute path stands for itself, unchecked (the test
    // markers measure and read the log file by its path); any other name is
    // a checked log name. The routes check every name they are given.
    int64_t Current(std::string_view name) const override;
    std::string Content(std::string_view name, int64_t begin, int64_t end) const override;
    // The checked name (FileName) opened through the file group's OpenChecked.
    Communication::FileDescriptor OpenChecked(std::string_view name, int flags) const override;

    // The checked name: the default for an empty one, ".log" added unless it
    // ends so. A name that leaves the log folder (CheckFileName) is refused.
    // Threads: any.
    std::string FileName(std::string_view name) const ORU_EXCLUDES(_mutex);
    // Threads: any.
    std::string Tail(std::string_view name, int count) const;
    // With the log4cplus back end's logger and a file appender that receives
    // its records: the folder becomes the file's folder (up to its last '/',
    // empty when that is its first character or there is none) and the
    // default name the rest. Otherwise nothing changes. Throws nothing.
    // Threads: main.
    void Initialize() ORU_EXCLUDES(_mutex);

    // [name][,begin[,end]], the name URL-decoded.
    // Threads: web.
    Response Content(Communication::IConnection& connection) const;
    // [name][,count], or a count alone; the name URL-decoded.
    // Threads: web.
    Response Tail(Communication::IConnection& connection) const;

private:
    std::string DefaultName() const ORU_EXCLUDES(_mutex);
    // The path an in-process call reads: an absolute path as it is, else FilePath.
    std::string InProcessPath(std::string_view name) const;

    ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IFileQuery& _files;
    // Guards _defaultFileName, which Initialize moves while the test markers
    // may ask for the path on other threads.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::string _defaultFileName ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController
