// The "version" command: prints the installed or the available version of one package.
#pragma once

#include "Oru/Brelo/Infra/Commands/AbstractCommand.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IInitializableBuilderFactory;

// On success standard output holds the version and a line end; on failure the
// command writes nothing there, and its messages go to standard error and the log.
// "--available" adds the online start-up steps; "--installed" never reaches the
// package sources.
class VersionCommand : public AbstractCommand
{
    Q_OBJECT

public:
    VersionCommand(IInitializableBuilderFactory& builderFactory, IPackageRepository& repository,
                   Oru::Wy::Core::ILoggerFactory& loggerFactory);

protected:
    void InnerConfigure(ICommandLineParser& parser) override;
    bool InnerParse(ICommandLineParser& parser) override;
    bool InnerExecute() override;

private:
    void Report(const std::string& text);
    void Print(const QString& version);

    QString _packageName;
    bool _installed = false;
    bool _available = false;
};

} // namespace Oru::Brelo
