// The network settings kept in "launcher.cfg" of the configuration folder.
#pragma once

#include "Oru/Common/Serialization/Buffer.h"
#include "Oru/Quellan/Infrastructure/FileConfiguration.h"
#include "Oru/Quellan/Infrastructure/INetworkSettingsSerialization.h"
#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

#include <memory>
#include <string>

namespace Oru::Quellan::Infrastructure {

// Holds nothing but the file's place; cheap to build wherever it is needed.
class FileConfigurationNetworkSettingsSerialization : public INetworkSettingsSerialization
{
public:
    // `folder` ends with a slash; `fileSync` stands in for fsync and must outlive the object.
    explicit FileConfigurationNetworkSettingsSerialization(
        const std::string& folder = FileConfiguration::Folder,
        const Oru::Wy::Qt::Core::IFileSync& fileSync = Oru::Wy::Qt::Core::IFileSync::System());

    // Load of the file; only the fields that it holds change.
    void Read(Oru::Wy::Core::NetworkSettings& settings) override;
    // Save to the file; a failure is dropped.
    void Write(const Oru::Wy::Core::NetworkSettings& settings) override;

    // Drops every failure: a missing, unreadable or invalid file changes only the fields
    // applied before the failure.
    void Load(const std::string& path, Oru::Wy::Core::NetworkSettings& settings);
    // Replaces the file with the settings' JSON text, then flushes the file systems.
    // False, with the old file left whole, when it cannot be written.
    bool Save(const std::string& path, const Oru::Wy::Core::NetworkSettings& settings);
    void SetLoadedValues(std::string&& text, Oru::Wy::Core::NetworkSettings& settings);
    std::string GetLoadedValues(const Oru::Wy::Core::NetworkSettings& settings);

    // A text that is not JSON changes nothing; the converter's exceptions reach the caller.
    static void DeserializeJson(const Oru::Common::Serialization::Buffer& buffer,
                                Oru::Wy::Core::NetworkSettings& settings);
    static std::unique_ptr<Oru::Common::Serialization::Buffer>
    SerializeJson(const Oru::Wy::Core::NetworkSettings& settings);

private:
    std::string FilePath() const;

    const std::string _fileName = "launcher.cfg";
    const std::string _folder;
    const Oru::Wy::Qt::Core::IFileSync& _fileSync;
};

} // namespace Oru::Quellan::Infrastructure
