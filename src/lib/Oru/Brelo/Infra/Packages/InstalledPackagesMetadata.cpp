// The installed-package records: one JSON file per package, and the operating system as a pseudo-package.
#include "Oru/Brelo/Infra/Packages/InstalledPackagesMetadata.h"

#include "Oru/Brelo/Infra/Packages/PackageNames.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include <algorithm>
#include <iostream>

namespace Oru::Brelo {

// Presents the record files of one directory, plus the operating system's version file, as a
// single list of objects. Items reads the records and then appends an object built by hand for the
// operating system; Add checks the name and replaces one file, which the next Items call picks up.
// Reading is lenient: a bad record is reported and left out, and an unreadable version file yields
// 0.0.0.0. Writing is strict: Add throws.
InstalledPackagesMetadata::InstalledPackagesMetadata(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                                     Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                                                     Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                                                     Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                                                     const std::string& recordDirectory,
                                                     const std::string& osVersionFile)
    : _logger(loggerFactory.Create("InstalledPackagesMetaData")), _objectsFactory(objectsFactory),
      _textFileFactory(textFileFactory), _directory(directoryFactory.Create(recordDirectory)),
      _osVersionFile(osVersionFile)
{
}

Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> InstalledPackagesMetadata::Items() const
{
    auto items = ReadAppsPackageMetadata();
    // The position matters: PackageRepository::DetectInstalled applies the records in turn, so a
    // record file that also names "oru-velmos" is overridden by this one.
    items.push_back(ReadOSPackageMetadata());
    return items;
}

Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>>
InstalledPackagesMetadata::ReadAppsPackageMetadata() const
{
    Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> items;
    // Hidden files, the temporary files of Add among them, are not listed.
    for (const auto& file : _directory->Files()) {
        // The try block sits inside the loop so that one bad file costs its own record and the
        // rest are still read.
        try {
            const QByteArray bytes = file->Read();
            // Up to the first NUL byte.
            const std::string text(bytes.constData());
            std::shared_ptr<Oru::Wy::Core::ISerializedObject> object = _objectsFactory.CreateObject(text);
            // The throw is caught by the handler just below, so an empty record is reported with
            // its file name and skipped like an unparsable one.
            if (object->IsEmpty())
                throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Empty file");
            items.push_back(object);
        } catch (const Oru::Wy::Core::BaseException& e) {
            const std::string message = "Unable to deserialize metaData of file " + file->Name() + " : " + e.what();
            ORU_LOG_ERROR(_logger, message);
            std::cerr << message << std::endl;
        }
    }
    return items;
}

std::shared_ptr<Oru::Wy::Core::ISerializedObject> InstalledPackagesMetadata::ReadOSPackageMetadata() const
{
    // Starts without text and is filled here; "name" and "version" are the properties
    // DetectInstalled reads.
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> object = _objectsFactory.CreateObject();
    object->SetStringProperty("name", "oru-velmos");
    object->SetStringProperty("install_dir", "/media/os-update");
    // Stays in force when the read below throws, since the assignment comes after it. It equals
    // Package::EmptyVersion, so the package then counts as not installed.
    std::string version = "0.0.0.0";
    try {
        std::string text = _textFileFactory.Create(_osVersionFile)->Read();
        // Drops every newline, not just the last: "1.2.3\n" becomes "1.2.3". Other white space
        // stays.
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        version = text;
    } catch (const Oru::Wy::Core::BaseException& e) {
        ORU_LOG_DEBUG(_logger, "Unable to read os-version.txt : " << e.what() << " (Empty version is deserialized)");
    }
    object->SetStringProperty("version", version);
    return object;
}

void InstalledPackagesMetadata::Add(const QString& name,
                                    const std::shared_ptr<Oru::Wy::Core::ISerializedObject>& metadata)
{
    // Must come before the path is built, because the name becomes a file name: "../x" or "a/b"
    // would otherwise lead out of the record directory.
    if (!IsValidPackageName(name))
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Invalid package name: " + name.toStdString());
    // The file name is the bare package name without an extension: "editor" goes to
    // "/var/brelo/editor" by default.
    const std::string record = _directory->Path() + "/" + name.toStdString();
    // The temporary file is hidden, so never listed as a record; a package name never
    // begins with a dot.
    Oru::Wy::Qt::Core::ReplaceFile(record, metadata->ToString());
}

} // namespace Oru::Brelo
