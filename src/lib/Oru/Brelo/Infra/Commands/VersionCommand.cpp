// The "version" command: prints the installed or the available version of one package.
#include "Oru/Brelo/Infra/Commands/VersionCommand.h"

#include "Oru/Brelo/Infra/Commands/ICommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilder.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <iostream>

namespace Oru::Brelo {

namespace {

// Answers a query for one package's version in two steps: parsing stores the package name and the
// chosen option, and execution looks the package up in the repository and prints one version.
// Execution needs a successful parse first, since its preconditions check the stored fields. A
// false result from either step follows a message sent through Report, while a version goes out
// through Print.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

VersionCommand::VersionCommand(IInitializableBuilderFactory& builderFactory, IPackageRepository& repository,
                               Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : AbstractCommand(builderFactory.Create(), repository, loggerFactory.Create("VersionCommand"),
                      QStringLiteral("version"), QStringLiteral("Prints the version of the specified package"))
{
}

void VersionCommand::InnerConfigure(ICommandLineParser& parser)
{
    parser.AddPositionalArgument(QStringLiteral("package"), QStringLiteral("The package to query [NAME]"),
                                 QStringLiteral("[NAME]"));
    parser.AddOption(QStringList{QStringLiteral("i"), QStringLiteral("installed")},
                     QStringLiteral("Print version of installed package"));
    parser.AddOption(QStringList{QStringLiteral("a"), QStringLiteral("available")},
                     QStringLiteral("Print version of available package"));
}

bool VersionCommand::InnerParse(ICommandLineParser& parser)
{
    const QStringList words = parser.PositionalArguments();
    // The package name is the second word, at index 1, so a line without a name or with two names
    // is refused before that index is read.
    if (words.size() != 2) {
        Report("You need to specify the package to query the version");
        return false;
    }
    _packageName = words.at(1);
    _installed = parser.IsSet(QStringLiteral("installed"));
    _available = parser.IsSet(QStringLiteral("available"));
    // Equal flags mean that both options were given or neither, and exactly one must be chosen.
    if (_installed == _available) {
        Report("You need to specify --installed or --available option");
        return false;
    }
    // Comes after the checks, so a refused command line leaves the builder unchanged.
    if (_available)
        _builder->WithOnlineInitialization();
    return true;
}

bool VersionCommand::InnerExecute()
{
    PRECONDITION(!_packageName.isEmpty());
    PRECONDITION(_installed || _available);
    // An unknown name gives a null package, which has to be ruled out before the calls below.
    const auto package = _repository.Find(_packageName);
    if (!package) {
        Report("Invalid package " + Utf8(_packageName));
        return false;
    }
    if (_installed && package->IsInstalled()) {
        Print(package->InstalledVersion().toString());
        return true;
    }
    if (!package->IsInstalled())
        Report("Package " + Utf8(package->Name()) + " is not installed");
    if (_available) {
        if (package->IsAvailable()) {
            ORU_LOG_DEBUG(_logger, Utf8(package->Name()) << ": " << Utf8(package->AvailableVersion().toString()));
            Print(package->AvailableVersion().toString());
            return true;
        }
        Report("Package " + Utf8(package->Name()) + " is not available");
        return false;
    }
    // Reached only with --installed for a package that is not installed; the message above has
    // already told the user.
    return false;
}

void VersionCommand::Report(const std::string& text)
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

// Standard output gets just the version and a line end, so a script can read it directly; the
// flush pushes it out at once.
void VersionCommand::Print(const QString& version)
{
    ORU_LOG_INFO(_logger, Utf8(version));
    std::cout << Utf8(version) << "\n";
    std::cout.flush();
}

} // namespace Oru::Brelo
