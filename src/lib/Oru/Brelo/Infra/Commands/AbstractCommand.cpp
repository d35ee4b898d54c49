// The fixed run of every package-tool command: declare, parse, start up, execute, report.
#include "Oru/Brelo/Infra/Commands/AbstractCommand.h"

#include "Oru/Brelo/Infra/Commands/ICommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/IInitializableBuilder.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Initialization/IInitializable.h"

#include <exception>
#include <iostream>
#include <utility>

namespace Oru::Brelo {

// Runs a command as a fixed chain whose variable parts are the Inner hooks. Execute declares the
// arguments, parses them and then has the builder produce the start-up sequence. That sequence's
// signals carry control on: success leads to InnerExecute, whose result becomes the Terminated
// value, and failure ends the run with false. The builder is shared with the derived class, which
// can append steps until InnerParse returns, because Build is called only after that.
AbstractCommand::AbstractCommand(std::shared_ptr<IInitializableBuilder> builder, IPackageRepository& repository,
                                 const std::shared_ptr<Oru::Wy::Core::ILogger>& logger, const QString& name,
                                 const QString& description)
    : _builder(std::move(builder)), _repository(repository), _logger(logger), _name(name), _description(description)
{
}

void AbstractCommand::Execute(ICommandLineParser& parser, const QStringList& arguments)
{
    try {
        Configure(parser);
        if (!Parse(parser, arguments)) {
            parser.ShowHelp(-1);
            // Reached only with a parser whose ShowHelp returns; CommandLineParser ends the
            // process in the line above.
            emit Terminated(false);
            return;
        }
        Initialize();
    } catch (const std::exception& e) {
        Fail("Error during " + _name.toStdString() + " command: " + e.what());
    } catch (...) {
        // An exception not derived from std::exception carries no text to read, so only the
        // command's name is reported.
        Fail("Error during " + _name.toStdString() + " command");
    }
}

void AbstractCommand::Fail(const std::string& text)
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << std::endl;
    emit Terminated(false);
}

void AbstractCommand::InnerConfigure(ICommandLineParser&) {}

bool AbstractCommand::InnerParse(ICommandLineParser&)
{
    return true;
}

void AbstractCommand::Configure(ICommandLineParser& parser)
{
    // Positional definitions made before the command was chosen are dropped, so the help lists
    // this command's word first and then its own arguments.
    parser.ClearPositionalArguments();
    parser.AddPositionalArgument(_name, _description);
    InnerConfigure(parser);
}

bool AbstractCommand::Parse(ICommandLineParser& parser, const QStringList& arguments)
{
    // May end the process itself, so InnerParse sees only a command line that the parser accepted.
    parser.Process(arguments);
    return InnerParse(parser);
}

void AbstractCommand::Initialize()
{
    // Kept for this call only: every step of the package tool reports inside it.
    const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> sequence = _builder->Build();
    // Both connections must stand before Initialize is called: the steps report inside that call,
    // and a later connection would miss the signal and leave the run without its Terminated.
    connect(sequence.get(), &Oru::Wy::Qt::Core::IInitializable::Initialized, this, &AbstractCommand::OnInitialized);
    connect(sequence.get(), &Oru::Wy::Qt::Core::IInitializable::InitializationFailed, this,
            &AbstractCommand::OnInitializationFailed);
    sequence->Initialize();
}

void AbstractCommand::OnInitialized()
{
    // The work runs while the signal's argument is evaluated, so listeners hear of the end only
    // after it is done.
    emit Terminated(InnerExecute());
}

void AbstractCommand::OnInitializationFailed()
{
    emit Terminated(false);
}

} // namespace Oru::Brelo
