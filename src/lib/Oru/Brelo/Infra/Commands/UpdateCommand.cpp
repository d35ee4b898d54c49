// The "update" command: every package of the synchronised repository brought to its available version.
#include "Oru/Brelo/Infra/Commands/UpdateCommand.h"

#include "Oru/Brelo/Infra/Commands/ICommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilder.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <iostream>

namespace Oru::Brelo {

namespace {

// Walks all packages of the repository and installs those with another version available, or every
// one when forced. InnerParse notes the force switch and asks for the online start-up steps, so
// the walk in InnerExecute starts only after these have succeeded. Each package is handled on its
// own by InstallPackage, and the single results are merged into one for the whole command.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

UpdateCommand::UpdateCommand(IInitializableBuilderFactory& builderFactory, IPackageRepository& repository,
                             Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : AbstractCommand(builderFactory.Create(), repository, loggerFactory.Create("UpdateCommand"),
                      QStringLiteral("update"), QStringLiteral("Download & installs all available packages"))
{
}

void UpdateCommand::InnerConfigure(ICommandLineParser& parser)
{
    // Two names of one option, so the query for "force" in InnerParse also answers for -f.
    parser.AddOption(QStringList{QStringLiteral("f"), QStringLiteral("force")},
                     QStringLiteral("Force installation of packages already installed"));
}

bool UpdateCommand::InnerParse(ICommandLineParser& parser)
{
    _force = parser.IsSet(QStringLiteral("force"));
    // Asked for without a condition, because the command has no route that works from local files.
    _builder->WithOnlineInitialization();
    return true;
}

bool UpdateCommand::InnerExecute()
{
    // One failure turns the result false but does not stop the walk: if the second of three
    // packages fails, the third is still tried and the command ends with false. An empty
    // repository gives true.
    bool result = true;
    // The loop walks its own copy of the list, so a change to the repository's list during an
    // installation does not disturb it.
    const auto packages = _repository.Items();
    for (const std::shared_ptr<IPackage>& package : packages) {
        if (!_force && !package->OtherVersionAvailable()) {
            Print(Utf8(package->Name()) + " is up-to-date");
            continue;
        }
        if (!InstallPackage(package))
            result = false;
    }
    return result;
}

// Takes its own share of the package, which keeps it alive until the closing message is written.
bool UpdateCommand::InstallPackage(std::shared_ptr<IPackage> package) const
{
    // Name and version are fetched once, before the installation, so the opening and closing
    // messages agree.
    const std::string name = Utf8(package->Name());
    const std::string version = Utf8(package->AvailableVersion().toString());
    Print("Installing " + name + " " + version);
    if (package->Install()) {
        Print(name + " " + version + " successfully installed");
        return true;
    }
    Report("Installation of " + name + " " + version + " failed");
    return false;
}

void UpdateCommand::Print(const std::string& text) const
{
    ORU_LOG_INFO(_logger, text);
    std::cout << text << "\n";
    // Flushed for each line, so the progress of a long update can be followed package by package.
    std::cout.flush();
}

void UpdateCommand::Report(const std::string& text) const
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

} // namespace Oru::Brelo
