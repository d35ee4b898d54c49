// The "install" command: one package, by name from the package sources or from a package file.
#include "Oru/Brelo/Infra/Commands/InstallCommand.h"

#include "Oru/Brelo/Infra/Commands/ICommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilder.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/IPackageFactory.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <iostream>

namespace Oru::Brelo {

namespace {

// Installs one package by one of two routes, chosen during the parse from the argument's ending.
// InnerParse stores the argument, the route and the force switch, and InnerExecute reads them once
// start-up has succeeded. The name route takes the package from the repository; the file route
// creates it from the path and uses the repository only to learn what is installed. Both end in
// Install, or in success without any work when the installed version suffices.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

InstallCommand::InstallCommand(IInitializableBuilderFactory& builderFactory, IPackageRepository& repository,
                               IPackageFactory& packageFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : AbstractCommand(builderFactory.Create(), repository, loggerFactory.Create("InstallCommand"),
                      QStringLiteral("install"), QStringLiteral("Installs the specified package"))
    , _packageFactory(packageFactory)
{
}

void InstallCommand::InnerConfigure(ICommandLineParser& parser)
{
    parser.AddPositionalArgument(QStringLiteral("package"), QStringLiteral("The package to install"));
    parser.AddOption(QStringLiteral("force"), QString());
}

bool InstallCommand::InnerParse(ICommandLineParser& parser)
{
    _force = parser.IsSet(QStringLiteral("force"));
    const QStringList words = parser.PositionalArguments();
    // The word "install" is itself counted, so exactly one package must follow: "install" alone
    // gives 1 and "install a b" gives 3, and both are refused.
    if (words.size() != 2) {
        Report("You need to specify the package to install");
        return false;
    }
    _package = words.at(1);
    // The case matters: "a.brelo" is taken as a file, "a.BRELO" as a name to look up.
    _packageFile = _package.endsWith(QStringLiteral(".brelo"), Qt::CaseSensitive);
    // This is the last chance to ask for the online steps, as the sequence is built right after
    // the parse. A package file does without them.
    if (!_packageFile)
        _builder->WithOnlineInitialization();
    return true;
}

bool InstallCommand::InnerExecute()
{
    return _packageFile ? InstallationByFullPath() : InstallationByName();
}

bool InstallCommand::InstallationByName()
{
    const auto package = _repository.Find(_package);
    if (!package) {
        Report(Utf8(_package) + " package not found");
        return false;
    }
    Print("Installing " + Utf8(package->Name()) + " " + Utf8(package->AvailableVersion().toString()));
    // With force the version check is skipped, so the same version is installed again.
    if (_force || package->OtherVersionAvailable())
        return Install(package);
    Print(Utf8(_package) + " is already installed with latest version (" +
          Utf8(package->InstalledVersion().toString()) + ")");
    // Having nothing to do counts as success, so the command ends with true.
    return true;
}

bool InstallCommand::InstallationByFullPath()
{
    Print("Installing " + Utf8(_package));
    const auto package = _packageFactory.Create(_package);
    // Comes before the package's name and version are read below; on failure the repository is not
    // consulted.
    if (!package->Download()) {
        Report("Downloading of " + Utf8(_package) + " failed");
        return false;
    }
    // Looked up by the name the package reports, since the argument is a path here.
    const auto installed = _repository.Find(package->Name());
    if (!installed || _force)
        return Install(package);
    // Numbers are compared segment by segment: 1.9 installed against 1.10 in the file is negative,
    // so the file is installed. An equal or older file needs force.
    if (QVersionNumber::compare(installed->InstalledVersion(), package->AvailableVersion()) < 0)
        return Install(package);
    Print(Utf8(package->Name()) + " is already installed with latest version (" +
          Utf8(installed->InstalledVersion().toString()) + ")");
    return true;
}

bool InstallCommand::Install(const std::shared_ptr<IPackage>& package)
{
    // Read before the installation, so both messages name the version that was attempted, whatever
    // Install does to the package.
    const std::string version = Utf8(package->AvailableVersion().toString());
    if (package->Install()) {
        // Names the argument as typed, which for a package file is its path and not the package's
        // name.
        Print(Utf8(_package) + " " + version + " successfully installed");
        return true;
    }
    Report("Installation of " + Utf8(_package) + " " + version + " failed");
    return false;
}

void InstallCommand::Print(const std::string& text)
{
    ORU_LOG_INFO(_logger, text);
    std::cout << text << "\n";
    // Pushes the line out at once, so that it shows before a long installation begins, even when
    // the output is a pipe.
    std::cout.flush();
}

void InstallCommand::Report(const std::string& text)
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

} // namespace Oru::Brelo
