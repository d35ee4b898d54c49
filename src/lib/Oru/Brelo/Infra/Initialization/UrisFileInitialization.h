// The start-up step that picks the source list (the SD card's copy, kept at least as new as the built-in one) and fills the download methods.
#pragma once

#include "Oru/Wy/Core/Version.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
class ISerializedObjectsFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IDirectoryFactory;
class ITextFile;
class ITextFileFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IDownloadMethods;

// Falls back to the built-in copy when the SD card's cannot be used; fails with
// "Failed to load download uris" when neither can. A list is checked whole before
// any of its sources is added.
class UrisFileInitialization : public Oru::Wy::Qt::Core::InitializableBase
{
    Q_OBJECT

public:
    UrisFileInitialization(IDownloadMethods& downloadMethods, Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                           Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                           Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                           Oru::Wy::Core::ILoggerFactory& loggerFactory,
                           const std::string& sdCardFile = "/media/sdcard/brelo/uris.json",
                           const std::string& builtInFile = ":/uris.json");

    void Initialize() override;
    std::string ToString() const override;

    void UpdateSDCardUriFile();
    void OverrideSdCardUrisFile();
    void DeserializeDownloadMethods(const std::shared_ptr<Oru::Wy::Qt::Core::ITextFile>& file);
    Oru::Wy::Core::Version ReadUriFileVersion(const std::shared_ptr<Oru::Wy::Qt::Core::ITextFile>& file,
                                              const std::string& origin);
    Oru::Wy::Core::Version ReadMemoryUrisFileVersion();
    Oru::Wy::Core::Version ReadSDCardUrisFileVersion();

private:
    void Report(const std::string& text, bool error);

    IDownloadMethods& _downloadMethods;
    std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> _builtInFile;
    std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> _sdCardFile;
    Oru::Wy::Core::ISerializedObjectsFactory& _objectsFactory;
    Oru::Wy::Qt::Core::IDirectoryFactory& _directoryFactory;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    const std::string _sdCardFolder;
};

} // namespace Oru::Brelo
