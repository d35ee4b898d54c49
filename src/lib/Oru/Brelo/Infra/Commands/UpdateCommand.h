// The "update" command: every package of the synchronised repository brought to its available version.
#pragma once

#include "Oru/Brelo/Infra/Commands/AbstractCommand.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IInitializableBuilderFactory;
class IPackage;

// Visits every package in repository order; a failed installation makes the
// result false and the run goes on with the next package. "--force" installs
// every package again.
class UpdateCommand : public AbstractCommand
{
    Q_OBJECT

public:
    UpdateCommand(IInitializableBuilderFactory& builderFactory, IPackageRepository& repository,
                  Oru::Wy::Core::ILoggerFactory& loggerFactory);

    bool InstallPackage(std::shared_ptr<IPackage> package) const;

protected:
    void InnerConfigure(ICommandLineParser& parser) override;
    bool InnerParse(ICommandLineParser& parser) override;
    bool InnerExecute() override;

private:
    void Print(const std::string& text) const;
    void Report(const std::string& text) const;

    bool _force = false;
};

} // namespace Oru::Brelo
