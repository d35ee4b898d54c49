// Makes one log extraction command per extraction on the launcher's shared services.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ExtractLogsCommand.h"
#include "Oru/Quellan/Infrastructure/Logs/IExtractLogsCommandFactory.h"

#include <string>

namespace Oru::Quellan::Infrastructure {

// Gathers at construction what a log extraction works with, so that a caller of Create supplies
// only the callback for the result. The seven services are held by reference and stay the property
// of whoever made them, while the two path strings are the object's own copies.
class ExtractLogsCommandFactory : public IExtractLogsCommandFactory
{
public:
    // Keeps the references, whose objects outlive the factory and its commands.
    ExtractLogsCommandFactory(ILocalLogs& logs, ILocalDumps& dumps, Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                              Oru::Wy::Core::ILoggerFactory& loggers, ICompressedLogs& archive,
                              Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Qt::Core::IDirectory& usbDrive,
                              const std::string& previousVersionFile = ExtractLogsCommand::DefaultPreviousVersionFile,
                              const std::string& temporaryFolder = "/tmp/");

    std::shared_ptr<Oru::Wy::Core::IAsyncCommand> Create(ExtractLogsCallback callback) override;

private:
    // References cannot be rebound, so the seven services stay the same for the object's whole
    // life and the class cannot be assigned.
    ILocalLogs& _logs;
    ILocalDumps& _dumps;
    Oru::Wy::Qt::Core::IDirectoryFactory& _directories;
    Oru::Wy::Core::ILoggerFactory& _loggers;
    ICompressedLogs& _archive;
    Oru::Wy::Qt::Core::IFileFactory& _files;
    Oru::Wy::Qt::Core::IDirectory& _usbDrive;
    // Stored by value, since the default "/tmp/" reaches the constructor as a temporary string
    // that ends with the call.
    const std::string _previousVersionFile;
    const std::string _temporaryFolder;
};

} // namespace Oru::Quellan::Infrastructure
