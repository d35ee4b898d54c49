// The fixed run of every package-tool command: declare, parse, start up, execute, report.
#pragma once

#include "Oru/Brelo/Infra/Commands/ICommand.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <QString>

#include <memory>

namespace Oru::Brelo {

class IInitializableBuilder;
class IPackageRepository;

// Terminated is emitted exactly once in every run that the parser does not end, and
// before Execute returns: every start-up step finishes inside its Initialize().
// Executed at most once. Main thread only.
class AbstractCommand : public ICommand
{
    Q_OBJECT

public:
    // The repository must outlive the command; the logger may be empty.
    AbstractCommand(std::shared_ptr<IInitializableBuilder> builder, IPackageRepository& repository,
                    const std::shared_ptr<Oru::Wy::Core::ILogger>& logger, const QString& name,
                    const QString& description);

    void Execute(ICommandLineParser& parser, const QStringList& arguments) override;

protected:
    // Declares the command's own arguments and options; nothing by default.
    virtual void InnerConfigure(ICommandLineParser& parser);
    // Reads them after the parse and may ask for the online steps; false: the command
    // line is unusable, after the command wrote why. True by default.
    virtual bool InnerParse(ICommandLineParser& parser);
    // The command's work; runs once the start-up steps succeeded.
    virtual bool InnerExecute() = 0;

    std::shared_ptr<IInitializableBuilder> _builder;
    IPackageRepository& _repository;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    QString _name;
    QString _description;

private slots:
    void OnInitialized();
    void OnInitializationFailed();

private:
    void Configure(ICommandLineParser& parser);
    bool Parse(ICommandLineParser& parser, const QStringList& arguments);
    void Initialize();
    void Fail(const std::string& text);
};

} // namespace Oru::Brelo
