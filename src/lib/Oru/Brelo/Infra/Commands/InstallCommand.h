// The "install" command: one package, by name from the package sources or from a package file.
#pragma once

#include "Oru/Brelo/Infra/Commands/AbstractCommand.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IInitializableBuilderFactory;
class IPackage;
class IPackageFactory;

// An argument ending in ".brelo" names a package file and runs with the offline
// start-up steps only; any other names a package of the synchronised repository.
// Progress goes to standard output, failures to standard error, both to the log.
class InstallCommand : public AbstractCommand
{
    Q_OBJECT

public:
    // The package factory (the stand-alone one in the program) must outlive the command.
    InstallCommand(IInitializableBuilderFactory& builderFactory, IPackageRepository& repository,
                   IPackageFactory& packageFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory);

protected:
    void InnerConfigure(ICommandLineParser& parser) override;
    bool InnerParse(ICommandLineParser& parser) override;
    bool InnerExecute() override;

private:
    bool InstallationByName();
    bool InstallationByFullPath();
    bool Install(const std::shared_ptr<IPackage>& package);
    void Print(const std::string& text);
    void Report(const std::string& text);

    IPackageFactory& _packageFactory;
    QString _package;
    bool _force = false;
    bool _packageFile = false;
};

} // namespace Oru::Brelo
