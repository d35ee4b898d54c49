// The start-up step that picks the source list (the SD card's copy, kept at least as new as the built-in one) and fills the download methods.
#include "Oru/Brelo/Infra/Initialization/UrisFileInitialization.h"

#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethods.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedList.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/ITextFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationError.h"

#include <sys/stat.h>

#include <iostream>
#include <utility>

// The built-in list lives in a static library, whose resources are registered by hand.
static void RegisterBuiltInUris()
{
    // The macro declares a function of its own, so it has to be expanded outside every namespace;
    // inside Oru::Brelo the linker would look for a symbol that does not exist.
    Q_INIT_RESOURCE(brelo_uris);
}

namespace Oru::Brelo {

namespace {

// Cuts at the last slash and drops it: "/media/sdcard/brelo/uris.json" gives
// "/media/sdcard/brelo", while a bare "uris.json" gives an empty string.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The SD card's list is outside input: it is read only when it is a regular file (a
// FIFO or a device in its place would block the run for good), and never written
// through a link or into a special file.
class SdCardFile : public Oru::Wy::Qt::Core::ITextFile
{
public:
    SdCardFile(std::string path, std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> file)
        : _path(std::move(path)), _file(std::move(file))
    {
    }

    // Reads go by the path, past the wrapped file, whereas Write and Remove end in that file. Both
    // must therefore name the same path, which the constructor of UrisFileInitialization sees to.
    std::string Read() override { return Oru::Wy::Qt::Core::ReadRegularFile(_path); }

    void Write(const std::string& text) override
    {
        struct stat status {};
        // lstat looks at a link itself, so a symbolic link is refused even when it points to a
        // regular file. For a missing file lstat fails and the write goes ahead, which lets a
        // first copy be put on the card.
        if (lstat(_path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            throw Oru::Wy::Core::Exception::File(ORU_SOURCE_INFO, _path + " is not a regular file");
        _file->Write(text);
    }

    bool Remove() override { return _file->Remove(); }

private:
    const std::string _path;
    const std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> _file;
};

} // namespace

UrisFileInitialization::UrisFileInitialization(IDownloadMethods& downloadMethods,
                                               Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                                               Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                                               Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                                               Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                               const std::string& sdCardFile, const std::string& builtInFile)
    : _downloadMethods(downloadMethods), _objectsFactory(objectsFactory), _directoryFactory(directoryFactory),
      _logger(loggerFactory.Create("UrisFileInitialization")), _sdCardFolder(FolderOf(sdCardFile))
{
    // Has to run before the built-in file is first read, since its default path ":/uris.json" lies
    // in the Qt resources registered here.
    RegisterBuiltInUris();
    _builtInFile = textFileFactory.Create(builtInFile);
    _sdCardFile = std::make_shared<SdCardFile>(sdCardFile, textFileFactory.Create(sdCardFile));
}

void UrisFileInitialization::Initialize()
{
    try {
        // Only the call matters, its result is dropped. A BaseException from it already leads to
        // the built-in list, without a look at the card's file.
        static_cast<void>(_directoryFactory.Create(_sdCardFolder));
        UpdateSDCardUriFile();
        DeserializeDownloadMethods(_sdCardFile);
        emit Initialized();
        // Without this return the built-in sources would be added on top of the card's, and
        // Initialized would be sent twice.
        return;
    } catch (const Oru::Wy::Core::BaseException& exception) {
        Report(exception.what(), true);
        Report("Could not use uris file from SD-card: Try the one from memory", false);
    }
    try {
        DeserializeDownloadMethods(_builtInFile);
        emit Initialized();
    } catch (const Oru::Wy::Core::BaseException& exception) {
        Report(exception.what(), true);
        // The signal carries only this fixed text; the cause is found in the Error line and on
        // standard error.
        emit InitializationFailed(std::make_shared<Oru::Wy::Qt::Core::InitializationError>("Failed to load download uris"));
    }
}

std::string UrisFileInitialization::ToString() const
{
    return "UrisFileInitialization";
}

void UrisFileInitialization::UpdateSDCardUriFile()
{
    const auto builtIn = ReadMemoryUrisFileVersion();
    const auto sdCard = ReadSDCardUrisFileVersion();
    if (sdCard < builtIn)
        OverrideSdCardUrisFile();
}

void UrisFileInitialization::OverrideSdCardUrisFile()
{
    // The text is copied as it stands, version included, so the next start finds equal versions
    // and does not write again.
    _sdCardFile->Write(_builtInFile->Read());
}

void UrisFileInitialization::DeserializeDownloadMethods(const std::shared_ptr<Oru::Wy::Qt::Core::ITextFile>& file)
{
    // The file is read and parsed anew here, because the card's copy may just have been
    // overwritten. The sources stand under "values", beside the "version" that ReadUriFileVersion
    // takes from the same object.
    const auto object = _objectsFactory.CreateObject(file->Read());
    const auto values = object->GetListProperty("values");
    // Every entry is read first, so that a list that fails part-way adds none of its sources.
    for (int index = 0; index < values->Count(); ++index)
        static_cast<void>(values->GetString(index));
    _downloadMethods.Deserialize(*values);
}

Oru::Wy::Core::Version UrisFileInitialization::ReadUriFileVersion(
    const std::shared_ptr<Oru::Wy::Qt::Core::ITextFile>& file, const std::string& origin)
{
    try {
        const auto object = _objectsFactory.CreateObject(file->Read());
        return Oru::Wy::Core::Version::Parse(object->GetStringProperty("version").c_str());
    } catch (const Oru::Wy::Core::BaseException& exception) {
        ORU_LOG_DEBUG(_logger,
                      "Could not retrieve the version of the uris file from " << origin << ": " << exception.what());
    }
    return Oru::Wy::Core::Version(0, 0, 0, 0);
}

Oru::Wy::Core::Version UrisFileInitialization::ReadMemoryUrisFileVersion()
{
    return ReadUriFileVersion(_builtInFile, "memory");
}

Oru::Wy::Core::Version UrisFileInitialization::ReadSDCardUrisFileVersion()
{
    return ReadUriFileVersion(_sdCardFile, "SD-Card");
}

void UrisFileInitialization::Report(const std::string& text, bool error)
{
    // The flag chooses only the log level; standard error gets the text either way.
    if (error)
        ORU_LOG_ERROR(_logger, text);
    else
        ORU_LOG_WARNING(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

} // namespace Oru::Brelo
