// The source-list step on a temporary SD card folder: which copy is used, when the SD card's is replaced, the fall-back.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethods.h"
#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethodFactory.h"
#include "Oru/Brelo/Infra/Initialization/UrisFileInitialization.h"
#include "Oru/Brelo/Workstation.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"

#include "support/FakeDownloadMethod.h"
#include "support/PackageArchives.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using Oru::Testing::ReadBytes;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// Records the sources the list asks for.
class RecordingMethodFactory : public Oru::Brelo::IDownloadMethodFactory
{
public:
    // Notes the address and hands back a fake, so nothing is downloaded and the order of the list
    // is kept.
    std::shared_ptr<Oru::Brelo::IDownloadMethod> Create(const QString& uri) override
    {
        sources.push_back(uri.toStdString());
        return std::make_shared<Oru::Testing::FakeDownloadMethod>(fs::temp_directory_path());
    }
    std::vector<std::string> sources;
};

// The order counts, as it is compared element by element: both workstation ports first, then the
// four media folders. It has to match the list compiled into the program.
std::vector<std::string> BuiltInSources()
{
    const std::string host = ORU_WORKSTATION_HOST;
    return {"sftp://" + host + ":22/oru-pmx-wyn", "sftp://" + host + ":2223/oru-pmx-wyn", "file:///media/sda1",
            "file:///media/sdb1", "file:///media/sdc1", "file:///media/sdd1"};
}

// Reads the list from the program's Qt resources, unchanged, so it can be compared byte for byte
// with the SD card copy.
std::string BuiltInText()
{
    QFile file(QStringLiteral(":/uris.json"));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

struct ListCase
{
    const char* name;
    // Null: no SD card copy.
    const char* sdCard;
    // Whether the SD card file must hold the built-in text afterwards; if not, it must still hold
    // what the test wrote.
    bool replaced;
    // Empty: the built-in sources.
    std::vector<std::string> sources;
    // Standard error, or a part of it.
    const char* error;
};

class UrisFileInitializationTest : public ::testing::Test
{
protected:
    void SetUp() override { _oldError = std::cerr.rdbuf(error.rdbuf()); }
    // Runs before the members are destroyed; otherwise std::cerr would keep pointing at the buffer
    // of a dead stream.
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    // The fixture does not create these folders, so in the Missing case the step has to make them
    // before it can write its copy.
    fs::path SdCardFile() const { return folder.Path() / "media" / "sdcard" / "brelo" / "uris.json"; }
    // Leaves out the last constructor argument, so the fall-back is the built-in list.
    std::unique_ptr<Oru::Brelo::UrisFileInitialization> Make()
    {
        return std::make_unique<Oru::Brelo::UrisFileInitialization>(methods, textFiles, objects, directories, loggers,
                                                                    SdCardFile().string());
    }

    Oru::Testing::TemporaryFolder folder{"oru-uris"};
    std::ostringstream error;
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::RecordingProcessFactory processes;
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    Oru::Wy::Core::JsonObjectsFactory objects;
    RecordingMethodFactory factory;
    // Takes the loggers and the factory above, so it must stay below them.
    Oru::Brelo::DownloadMethods methods{loggers, factory};

private:
    std::streambuf* _oldError = nullptr;
};

// Adds only the parameter, since the base is already a test fixture that TEST_F uses by itself.
class UrisFileChoiceTest : public UrisFileInitializationTest, public ::testing::WithParamInterface<ListCase>
{
};

// The wrong copy used, an SD card copy replaced although newer, or kept although older or broken.
TEST_P(UrisFileChoiceTest, CopyIsChosenAndTheSourcesFilled)
{
    if (GetParam().sdCard != nullptr) {
        fs::create_directories(SdCardFile().parent_path());
        std::ofstream(SdCardFile()) << GetParam().sdCard;
    }
    const auto step = Make();
    int initialized = 0;
    QObject::connect(step.get(), &Oru::Wy::Qt::Core::IInitializable::Initialized, [&] { ++initialized; });
    step->Initialize();
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(step->ToString(), "UrisFileInitialization");
    const std::string sdCard = ReadBytes(SdCardFile());
    // A null sdCard is not compared here, because the Missing case expects a replacement.
    if (GetParam().replaced)
        EXPECT_EQ(sdCard, BuiltInText());
    else
        EXPECT_EQ(sdCard, GetParam().sdCard);
    EXPECT_THAT(factory.sources,
                ElementsAreArray(GetParam().sources.empty() ? BuiltInSources() : GetParam().sources));
    // An empty text demands silence, while any other text may have more around it.
    if (*GetParam().error == '\0')
        EXPECT_EQ(error.str(), "");
    else
        EXPECT_THAT(error.str(), HasSubstr(GetParam().error));
}

// Expected where a copy was kept for its version and then failed to load. Broken JSON is replaced
// before loading, so that case stays silent.
constexpr const char* Fallback = "Could not use uris file from SD-card: Try the one from memory\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UrisFileChoiceTest,
    ::testing::Values(
        ListCase{"Missing", nullptr, true, {}, ""},
        ListCase{"Older", "{\"version\":\"1.2\",\"values\":[\"/a\"]}", true, {}, ""},
        ListCase{"EqualWithFourNumbers", "{\"version\":\"1.3.0.0\",\"values\":[\"/a\"]}", false, {"/a"}, ""},
        ListCase{"Newer", "{\"version\":\"1.4\",\"values\":[\"/a\",\"/b\"]}", false, {"/a", "/b"}, ""},
        ListCase{"BrokenJson", "{\"version\":", true, {}, ""},
        ListCase{"NoValues", "{\"version\":\"2.0\"}", false, {}, Fallback},
        ListCase{"OneNumber", "{\"version\":\"7\",\"values\":[\"/a\"]}", true, {}, ""},
        ListCase{"FailsPartWay", "{\"version\":\"2.0\",\"values\":[\"/a\",3]}", false, {}, Fallback}),
    [](const auto& info) { return std::string(info.param.name); });

// Both copies unusable: the run must stop with the step's failure text.
TEST_F(UrisFileInitializationTest, NoUsableCopyFailsTheStep)
{
    fs::create_directories(SdCardFile().parent_path());
    // Version 9.0 keeps this copy from being replaced, but it has no values to load.
    std::ofstream(SdCardFile()) << "{\"version\":\"9.0\"}";
    // The last argument points the fall-back at a file that does not exist, so the second attempt
    // fails too.
    Oru::Brelo::UrisFileInitialization step(methods, textFiles, objects, directories, loggers, SdCardFile().string(),
                                            (folder.Path() / "missing.json").string());
    std::string failure;
    QObject::connect(&step, &Oru::Wy::Qt::Core::IInitializable::InitializationFailed,
                     [&](const std::shared_ptr<Oru::Wy::Qt::Core::InitializationError>& e) { failure = e->Message(); });
    step.Initialize();
    EXPECT_EQ(failure, "Failed to load download uris");
    EXPECT_THAT(factory.sources, IsEmpty());
}

} // namespace
