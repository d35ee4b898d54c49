// The install and update commands in process through the command base and the real parser, on stand-in packages.
#include "Oru/Brelo/Infra/Commands/CommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/InitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Commands/InstallCommand.h"
#include "Oru/Brelo/Infra/Commands/UpdateCommand.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include "support/FakePackage.h"
#include "support/RecordingLoggerFactory.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Brelo;
using Oru::Testing::FakePackage;

namespace {

// Holds the packages in a plain vector that tests fill and inspect directly. The clear, sync and
// detect calls do nothing, so the versions a test gave through Add stay as they were whatever
// start-up steps run.
class ListRepository : public IPackageRepository
{
public:
    void ClearItems() override {}
    void Sync() override {}
    void DetectInstalled() override {}
    // Copies the pointers, not the packages, so an installation made through this list counts on
    // the same FakePackage the test holds. The order is that of the Add calls, which the expected
    // update output relies on.
    Oru::Hsk::List<std::shared_ptr<IPackage>> Items() const override
    {
        Oru::Hsk::List<std::shared_ptr<IPackage>> items;
        for (const auto& package : packages)
            items.push_back(package);
        return items;
    }
    // QString's == is case-sensitive, so "App" does not find "app". The first match wins, and an
    // unknown name gives null.
    std::shared_ptr<IPackage> Find(const QString& name) override
    {
        for (const auto& package : packages) {
            if (package->Name() == name)
                return package;
        }
        return nullptr;
    }

    std::shared_ptr<FakePackage> Add(const QString& name, const QString& installed, const QString& available,
                                     const QString& file = QStringLiteral("p.brelo"))
    {
        auto package = std::make_shared<FakePackage>(name, file);
        if (!installed.isEmpty())
            package->installed = QVersionNumber::fromString(installed);
        if (!available.isEmpty())
            package->available = QVersionNumber::fromString(available);
        packages.push_back(package);
        return package;
    }

    std::vector<std::shared_ptr<FakePackage>> packages;
};

// Counts the runs of the online start-up steps.
class OnlineStep : public Oru::Wy::Qt::Core::InitializableBase
{
public:
    // Initialized is emitted before this returns, so the step finishes without an event loop.
    void Initialize() override
    {
        ++runs;
        emit Initialized();
    }
    std::string ToString() const override { return "OnlineStep"; }
    int runs = 0;
};

// The stand-alone factory's part: one package file with the metadata's name and version.
class PathPackageFactory : public IPackageFactory
{
public:
    // Notes the path and hands out the current `package` whatever the path says. A test therefore
    // chooses the file's metadata by setting `package` before it runs the command.
    std::shared_ptr<IPackage> Create(const QString& path) override
    {
        paths.push_back(path.toStdString());
        return package;
    }
    // Yields no package and records nothing, so `paths` counts only the lookups by path.
    std::shared_ptr<IPackage> Create(const QString&, const QString&) override { return nullptr; }

    std::shared_ptr<FakePackage> package = std::make_shared<FakePackage>(QStringLiteral("app"), QStringLiteral("x"));
    std::vector<std::string> paths;
};

class InstallUpdateCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // rdbuf returns the buffer it replaces, which is kept so that TearDown can put it back.
        _oldOutput = std::cout.rdbuf(output.rdbuf());
        _oldError = std::cerr.rdbuf(error.rdbuf());
    }
    void TearDown() override
    {
        // The string streams die with the fixture, so the global streams must have their own
        // buffers back before that.
        std::cout.rdbuf(_oldOutput);
        std::cerr.rdbuf(_oldError);
    }

    // The command's result, or none when it never terminated.
    std::optional<bool> Run(AbstractCommand& command, const QStringList& words)
    {
        std::optional<bool> result;
        // The lambda writes to a local of Run, so Terminated has to come before Execute returns.
        // Nothing here runs an event loop to wait for a later one.
        QObject::connect(&command, &ICommand::Terminated, [&result](bool passed) { result = passed; });
        CommandLineParser parser;
        // The program name comes first because the parser does not count it among the positional
        // words. The command word added by Install or Update follows it.
        command.Execute(parser, QStringList{QStringLiteral("brelo")} + words);
        return result;
    }

    std::optional<bool> Install(const QStringList& words)
    {
        InstallCommand command(_builders, repository, pathFactory, _loggers);
        return Run(command, QStringList{QStringLiteral("install")} + words);
    }

    std::optional<bool> Update(const QStringList& words = {})
    {
        UpdateCommand command(_builders, repository, _loggers);
        return Run(command, QStringList{QStringLiteral("update")} + words);
    }

    // Counts since the start of the test, not since the last command.
    int OnlineRuns() const { return _online->runs; }

    ListRepository repository;
    PathPackageFactory pathFactory;
    std::ostringstream output;
    std::ostringstream error;

private:
    Oru::Testing::RecordingLoggerFactory _loggers;
    std::shared_ptr<OnlineStep> _online = std::make_shared<OnlineStep>();
    // Initialised in declaration order: this needs `_loggers`, and `_builders` below needs this,
    // `_loggers` and `_online`.
    Oru::Wy::Qt::Core::InitializableBuilderFactory _libraryBuilders{_loggers};
    // The first sequence is the offline one and is empty, the second is the online one and holds
    // only the counting step. OnlineRuns therefore tells whether a command asked for the online
    // start-up.
    InitializableBuilderFactory _builders{
        _libraryBuilders,
        std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
            Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>>{}, _loggers),
        std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
            Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>>{_online}, _loggers)};
    std::streambuf* _oldOutput = nullptr;
    std::streambuf* _oldError = nullptr;
};

// One installation by name. An empty `installed` or `available` means that the package has no such
// version.
struct ByNameCase
{
    const char* title;
    const char* installed;
    const char* available;
    const char* file;
    bool force;
    // What the fake package answers when told to install, as opposed to `result`, which is what
    // the command must report.
    bool installResult;
    bool result;
    // Expected installation attempts, so a failed attempt counts as 1 too.
    int installs;
    const char* output;
    const char* error;
};

// Without force, any difference from an offered version leads to an installation, even a
// downgrade: 1.3 installed and 1.2 available installs 1.2. QVersionNumber holds 1.2 and 1.2.0 to
// be different, so that pair installs as well. A package that is not offered is left alone unless
// forced, and then the attempt fails.
TEST_F(InstallUpdateCommandTest, InstallByNameFollowsTheVersionsAndTheForceOption)
{
    const ByNameCase cases[] = {
        {"equal versions", "1.2", "1.2", "app.brelo", false, true, true, 0,
         "Installing app 1.2\napp is already installed with latest version (1.2)\n", ""},
        {"equal versions, forced", "1.2", "1.2", "app.brelo", true, true, true, 1,
         "Installing app 1.2\napp 1.2 successfully installed\n", ""},
        {"newer available", "1.2", "1.3", "app.brelo", false, true, true, 1,
         "Installing app 1.3\napp 1.3 successfully installed\n", ""},
        {"lower available", "1.3", "1.2", "app.brelo", false, true, true, 1,
         "Installing app 1.2\napp 1.2 successfully installed\n", ""},
        {"1.2 against 1.2.0", "1.2.0", "1.2", "app.brelo", false, true, true, 1,
         "Installing app 1.2\napp 1.2 successfully installed\n", ""},
        {"not offered", "1.2", "", "", false, true, true, 0,
         "Installing app 0.0.0.0\napp is already installed with latest version (1.2)\n", ""},
        {"not offered, forced", "1.2", "", "", true, false, false, 1, "Installing app 0.0.0.0\n",
         "Installation of app 0.0.0.0 failed\n"},
        {"failed installation", "", "1.3", "app.brelo", false, false, false, 1, "Installing app 1.3\n",
         "Installation of app 1.3 failed\n"},
    };
    for (const ByNameCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Drops the previous case's package, which has the same name and would be the first one
        // Find meets.
        repository.packages.clear();
        output.str("");
        error.str("");
        const auto package = repository.Add(QStringLiteral("app"), c.installed, c.available, c.file);
        package->installResult = c.installResult;
        QStringList words{QStringLiteral("app")};
        if (c.force)
            words << QStringLiteral("--force");
        // An empty optional equals neither true nor false, so a command that never terminated
        // fails here for either expected value.
        EXPECT_EQ(Install(words), c.result);
        EXPECT_EQ(package->installs, c.installs);
        EXPECT_EQ(output.str(), c.output);
        EXPECT_EQ(error.str(), c.error);
    }
    // Every installation by name synchronised the repository first.
    EXPECT_EQ(OnlineRuns(), 8);
    EXPECT_TRUE(pathFactory.paths.empty());
}

// A name that is not found still costs an online run, since the repository is synchronised before
// the lookup. Hence two runs for two failures.
TEST_F(InstallUpdateCommandTest, InstallByNameMatchesNamesExactly)
{
    repository.Add(QStringLiteral("app"), "1.2", "1.3");
    EXPECT_EQ(Install({QStringLiteral("App")}), false);
    EXPECT_EQ(error.str(), "App package not found\n");
    EXPECT_EQ(output.str(), "");

    // Another letter case of the extension names a package, not a file.
    error.str("");
    EXPECT_EQ(Install({QStringLiteral("APP.BRELO")}), false);
    EXPECT_EQ(error.str(), "APP.BRELO package not found\n");
    EXPECT_EQ(OnlineRuns(), 2);
    EXPECT_TRUE(pathFactory.paths.empty());
}

// One installation from a file. The file's own version is not a column, because the test fixes it
// at 1.3.
struct ByPathCase
{
    const char* title;
    const char* installed; // none: no package of that name in the repository
    bool force;
    // What the fake package answers to the download. A false must end the command before any
    // installation.
    bool downloads;
    bool result;
    int installs;
    const char* output;
    const char* error;
};

TEST_F(InstallUpdateCommandTest, InstallByPathComparesWithTheInstalledPackageAndRunsOffline)
{
    const ByPathCase cases[] = {
        {"not installed", nullptr, false, true, true, 1,
         "Installing /p q/app.brelo\n/p q/app.brelo 1.3 successfully installed\n", ""},
        {"older installed", "1.2", false, true, true, 1,
         "Installing /p q/app.brelo\n/p q/app.brelo 1.3 successfully installed\n", ""},
        {"same installed", "1.3", false, true, true, 0,
         "Installing /p q/app.brelo\napp is already installed with latest version (1.3)\n", ""},
        {"newer installed", "1.4", false, true, true, 0,
         "Installing /p q/app.brelo\napp is already installed with latest version (1.4)\n", ""},
        {"newer installed, forced", "1.4", true, true, true, 1,
         "Installing /p q/app.brelo\n/p q/app.brelo 1.3 successfully installed\n", ""},
        {"download failed", nullptr, false, false, false, 0, "Installing /p q/app.brelo\n",
         "Downloading of /p q/app.brelo failed\n"},
    };
    for (const ByPathCase& c : cases) {
        SCOPED_TRACE(c.title);
        repository.packages.clear();
        output.str("");
        error.str("");
        // The repository entry supplies only the installed version. The version to install comes
        // from the package made for the path.
        if (c.installed)
            repository.Add(QStringLiteral("app"), c.installed, "");
        // A new package for each case starts its installation count afresh and carries over no
        // earlier download result.
        pathFactory.package = std::make_shared<FakePackage>(QStringLiteral("app"), QStringLiteral("app.brelo"));
        pathFactory.package->available = QVersionNumber::fromString(QStringLiteral("1.3"));
        pathFactory.package->downloadResult = c.downloads;
        QStringList words{QStringLiteral("/p q/app.brelo")};
        if (c.force)
            words << QStringLiteral("--force");
        EXPECT_EQ(Install(words), c.result);
        EXPECT_EQ(pathFactory.package->installs, c.installs);
        EXPECT_EQ(output.str(), c.output);
        EXPECT_EQ(error.str(), c.error);
    }
    // One lookup for each of the six cases, including those that end without an installation.
    EXPECT_EQ(pathFactory.paths.size(), 6u);
    EXPECT_EQ(pathFactory.paths.front(), "/p q/app.brelo");
    // The repository's installed versions are enough for the comparison, so no case may start the
    // online steps.
    EXPECT_EQ(OnlineRuns(), 0);
}

// Having nothing to update counts as success, but the online steps still run once, since only they
// can show what is offered.
TEST_F(InstallUpdateCommandTest, UpdateOfAnEmptyRepositoryPrintsNothingAndPasses)
{
    EXPECT_EQ(Update(), true);
    EXPECT_EQ(output.str(), "");
    EXPECT_EQ(error.str(), "");
    EXPECT_EQ(OnlineRuns(), 1);
}

// Covers a package not installed, a failing one, a downgrade, equal versions and one not offered.
// The first three are attempted, and the single failure makes the whole result false.
TEST_F(InstallUpdateCommandTest, UpdateVisitsEveryPackageAfterAFailure)
{
    const auto first = repository.Add(QStringLiteral("a"), "", "1.0");
    const auto second = repository.Add(QStringLiteral("b"), "1.0", "2.0");
    // The failure sits second so that the output for c, d and e proves the loop went on after it.
    second->installResult = false;
    const auto third = repository.Add(QStringLiteral("c"), "2.0", "1.0");
    const auto current = repository.Add(QStringLiteral("d"), "1.0", "1.0");
    const auto unoffered = repository.Add(QStringLiteral("e"), "1.0", "", "");

    // Positional words after the command word are not looked at.
    EXPECT_EQ(Update({QStringLiteral("ignored")}), false);
    EXPECT_EQ(output.str(), "Installing a 1.0\na 1.0 successfully installed\n"
                            "Installing b 2.0\n"
                            "Installing c 1.0\nc 1.0 successfully installed\n"
                            "d is up-to-date\ne is up-to-date\n");
    EXPECT_EQ(error.str(), "Installation of b 2.0 failed\n");
    // One attempt each: the failed one of b is included in the 3.
    EXPECT_EQ(first->installs + second->installs + third->installs, 3);
    EXPECT_EQ(current->installs + unoffered->installs, 0);
}

TEST_F(InstallUpdateCommandTest, ForcedUpdateInstallsEveryPackageInBothForms)
{
    for (const char* option : {"-f", "--force"}) {
        SCOPED_TRACE(option);
        // Both spellings start from the same two packages, so the counts of 1 below hold for each
        // pass.
        repository.packages.clear();
        output.str("");
        error.str("");
        const auto current = repository.Add(QStringLiteral("d"), "1.0", "1.0");
        const auto unoffered = repository.Add(QStringLiteral("e"), "1.0", "", "");
        // Makes e fail after d has passed, so the false result shows that an earlier success does
        // not hide a later failure.
        unoffered->installResult = false;
        EXPECT_EQ(Update({QString::fromLatin1(option)}), false);
        EXPECT_EQ(current->installs, 1);
        EXPECT_EQ(unoffered->installs, 1);
        EXPECT_EQ(output.str(), "Installing d 1.0\nd 1.0 successfully installed\nInstalling e 0.0.0.0\n");
        EXPECT_EQ(error.str(), "Installation of e 0.0.0.0 failed\n");
    }
}

} // namespace
