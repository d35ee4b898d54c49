// The network settings kept in "launcher.cfg" of the configuration folder.
#include "Oru/Quellan/Infrastructure/FileConfigurationNetworkSettingsSerialization.h"

#include "Oru/Common/Serialization/Json/JsonDeserializer.h"
#include "Oru/Common/Serialization/Json/JsonSerializer.h"
#include "Oru/Common/Serialization/StringBuffer.h"
#include "Oru/Quellan/Infrastructure/NetworkSettingsConverters.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <utility>

namespace Oru::Quellan::Infrastructure {

using Oru::Wy::Core::NetworkSettings;

namespace {

// The whole content of the regular file at `path`; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& text)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs started while the file is open.
    const int descriptor = Oru::Wy::Qt::Core::OpenRegularFile(path, O_RDONLY | O_CLOEXEC, 0,
                                                              Oru::Wy::Qt::Core::FileAccess::Any);
    if (descriptor < 0)
        return false;
    char block[4096];
    bool complete = true;
    for (;;) {
        // One read may return less than asked, so only 0 marks the end: a file of 10000 bytes can
        // arrive as 4096, 4096 and 1808, then 0.
        const ssize_t count = ::read(descriptor, block, sizeof(block));
        if (count == 0)
            break;
        if (count < 0) {
            // A signal came before any byte was read; nothing is lost by trying again.
            if (errno == EINTR)
                continue;
            // The bytes read so far stay in text, so the caller must go by the result and not by
            // the text.
            complete = false;
            break;
        }
        // The block has no terminating zero; count alone says how much of it is valid.
        text.append(block, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return complete;
}

} // namespace

FileConfigurationNetworkSettingsSerialization::FileConfigurationNetworkSettingsSerialization(
    const std::string& folder, const Oru::Wy::Qt::Core::IFileSync& fileSync)
    : _folder(folder), _fileSync(fileSync)
{
}

void FileConfigurationNetworkSettingsSerialization::Read(NetworkSettings& settings)
{
    Load(FilePath(), settings);
}

void FileConfigurationNetworkSettingsSerialization::Write(const NetworkSettings& settings)
{
    // The interface's Write returns nothing; a caller that needs the outcome uses Save.
    static_cast<void>(Save(FilePath(), settings));
}

void FileConfigurationNetworkSettingsSerialization::Load(const std::string& path, NetworkSettings& settings)
{
    try {
        struct stat status{};
        // A missing file ends the load here with the settings untouched, so values set beforehand
        // act as defaults.
        if (::stat(path.c_str(), &status) != 0)
            return;
        std::string text;
        // A partly read file is not parsed, so its fragment cannot change any setting.
        if (!ReadWhole(path, text))
            return;
        SetLoadedValues(std::move(text), settings);
    } catch (const std::exception&) {
        // An invalid file leaves the settings as far as they were applied.
    }
}

bool FileConfigurationNetworkSettingsSerialization::Save(const std::string& path, const NetworkSettings& settings)
{
    // Built before the file is touched and outside the try: false stands for a failed replacement,
    // while an exception from the serializer reaches the caller.
    const std::string text = GetLoadedValues(settings);
    try {
        Oru::Wy::Qt::Core::ReplaceFile(path, text, _fileSync);
    } catch (const std::exception&) {
        return false;
    }
    ::sync();
    return true;
}

void FileConfigurationNetworkSettingsSerialization::SetLoadedValues(std::string&& text, NetworkSettings& settings)
{
    // The buffer is used only within this call, while text is still alive.
    const Oru::Common::Serialization::StringBuffer buffer(text);
    DeserializeJson(buffer, settings);
}

std::string FileConfigurationNetworkSettingsSerialization::GetLoadedValues(const NetworkSettings& settings)
{
    const auto buffer = SerializeJson(settings);
    // The length comes from Size, so the text need not end with a zero.
    return std::string(buffer->Pointer(), buffer->Size());
}

void FileConfigurationNetworkSettingsSerialization::DeserializeJson(const Oru::Common::Serialization::Buffer& buffer,
                                                                    NetworkSettings& settings)
{
    // The JSON implementation parses the text and the converter applies it to the settings. It is
    // the counterpart of the converter in SerializeJson: a field changed in one needs the same
    // change in the other, or saved files no longer load back.
    const Oru::Common::Serialization::Deserializer<Oru::Common::Serialization::Json::DeserializerImpl,
                                                   NetworkSettings, JsonToNetworkConfigurationConverter>
        deserializer;
    // An unparsable text gives a failed result, which changes nothing.
    static_cast<void>(deserializer.Deserialize(buffer, settings));
}

std::unique_ptr<Oru::Common::Serialization::Buffer>
FileConfigurationNetworkSettingsSerialization::SerializeJson(const NetworkSettings& settings)
{
    const Oru::Common::Serialization::Serializer<Oru::Common::Serialization::Json::SerializerImpl, NetworkSettings,
                                                 NetworkConfigurationToJsonConverter>
        serializer;
    // The caller owns the returned buffer, and pointers into it end with it; GetLoadedValues
    // therefore copies the bytes into a string.
    return serializer.Serialize(settings);
}

std::string FileConfigurationNetworkSettingsSerialization::FilePath() const
{
    // Joined without a separator: "/usr/share/config/" gives "/usr/share/config/launcher.cfg",
    // while a folder lacking the final slash would run into the file name.
    return _folder + _fileName;
}

} // namespace Oru::Quellan::Infrastructure
