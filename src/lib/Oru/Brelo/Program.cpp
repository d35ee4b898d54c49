// The package tool's composition root: every service made once, the command words, the run in the event loop.
#include "Oru/Brelo/Program.h"

#include "Oru/Brelo/Infra/Commands/ICommand.h"
#include "Oru/Brelo/Infra/Commands/InstallCommand.h"
#include "Oru/Brelo/Infra/Commands/UpdateCommand.h"
#include "Oru/Brelo/Infra/Commands/VersionCommand.h"
#include "Oru/Brelo/Infra/Initialization/ClearPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/DetectInstalledPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/SyncPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/UrisFileInitialization.h"
#include "Oru/Brelo/Infra/Initialization/WorkstationConnection.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>

namespace Oru::Brelo {

namespace {

// Builds the object graph of the package tool and runs one command from it. The constructor wires
// the services together and fills a map from command word to command. Run parses the arguments,
// looks up the first positional word in that map and starts the command from inside the event
// loop. The command's Terminated signal leads to OnCommandTerminated, which ends the loop with the
// status that Run then returns. The password words collected here go to the process factory and to
// Masked, so both work from the same list.
QStringList PasswordWords(const DownloadSettings& settings)
{
    QStringList words;
    // An empty password must not become a word: replacing an empty string in Masked would match at
    // every position and fill the text with asterisks.
    if (!settings.sftpPassword.isEmpty())
        words << settings.sftpPassword;
    return words;
}

} // namespace

// The initialisers run in the order in which the header declares the members, whatever the order
// of this list. A member that is read during construction must therefore be declared before its
// reader: _downloadSettings before _processFactory, which takes the password words from it, and
// the initialisation objects before the step lists that copy their pointers. Check both places
// when adding or moving a service. The offline list holds clearing and detection; the online list
// holds the workstation connection, the URI file and the sync.
Program::Program(Oru::Wy::Core::ILoggerFactory& loggerFactory, const ProgramPaths& paths)
    : _loggerFactory(loggerFactory)
    , _logger(loggerFactory.Create("Program"))
    , _pendingTaskFactory(_timerFactory, loggerFactory)
    , _pendingTasks(_pendingTaskFactory, loggerFactory)
    , _downloadSettings(DownloadSettings::Read(loggerFactory, paths.downloadSettings))
    , _processFactory(_pendingTasks, loggerFactory, PasswordWords(_downloadSettings))
    , _directoryFactory(_fileFactory, loggerFactory, _processFactory)
    , _downloadDirectory(_directoryFactory, loggerFactory, paths.downloadFolder)
    , _downloadMethodFactory(_processFactory, _fileFactory, loggerFactory, _downloadDirectory, _downloadSettings)
    , _downloadMethods(std::make_shared<DownloadMethods>(loggerFactory, _downloadMethodFactory))
    , _workstationConnection(std::make_shared<WorkstationConnection>(_processFactory, loggerFactory))
    , _urisFileInitialization(std::make_shared<UrisFileInitialization>(
          *_downloadMethods, _textFileFactory, _objectsFactory, _directoryFactory, loggerFactory, paths.sdCardUris))
    , _shellScriptFactory(_processFactory)
    , _tarFileFactory(_processFactory, _loggerFactory)
    , _installedPackages(loggerFactory, _objectsFactory, _textFileFactory, _directoryFactory, paths.records,
                         paths.osVersionFile)
    , _breloFileFactory(_directoryFactory, _textFileFactory, _objectsFactory, _shellScriptFactory, _tarFileFactory,
                        _installedPackages, _processFactory, loggerFactory, QString::fromStdString(paths.workFolder))
    , _packageFactory(_downloadMethods, _breloFileFactory, _downloadDirectory, loggerFactory)
    , _standAlonePackageFactory(_downloadMethodFactory, _breloFileFactory, _downloadDirectory, loggerFactory)
    , _repository(*_downloadMethods, _downloadDirectory, _breloFileFactory, _packageFactory, _installedPackages,
                  _objectsFactory, _textFileFactory, loggerFactory)
    , _syncInitialization(std::make_shared<SyncPackageRepositoryInitialization>(_repository))
    , _clearInitialization(std::make_shared<ClearPackageRepositoryInitialization>(_repository))
    , _detectInitialization(std::make_shared<DetectInstalledPackageRepositoryInitialization>(_repository))
    , _offlineSteps{_clearInitialization, _detectInitialization}
    , _offlineSequence(std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(_offlineSteps, loggerFactory))
    , _onlineSteps{_workstationConnection, _urisFileInitialization, _syncInitialization}
    , _onlineSequence(std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(_onlineSteps, loggerFactory))
    , _libraryBuilderFactory(loggerFactory)
    , _builderFactory(_libraryBuilderFactory, _offlineSequence, _onlineSequence)
{
    // The key is the exact, case-sensitive word that Run looks up, and it also appears in the help
    // text, so a new command needs only an entry here.
    _commands.insert(QStringLiteral("version"),
                     std::make_shared<VersionCommand>(_builderFactory, _repository, loggerFactory));
    // Unlike the other two commands, this one also receives the factory for stand-alone packages.
    _commands.insert(QStringLiteral("install"), std::make_shared<InstallCommand>(
                                                    _builderFactory, _repository, _standAlonePackageFactory, loggerFactory));
    _commands.insert(QStringLiteral("update"),
                     std::make_shared<UpdateCommand>(_builderFactory, _repository, loggerFactory));
}

Program::~Program() = default;

int Program::Run()
{
    try {
        _parser.SetDescription(QStringLiteral("Package manager for the ORU Devire Platform"));
        // QMap returns its keys sorted, so the text reads [install|update|version] whatever the
        // order of insertion.
        _parser.AddPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to execute [") +
                                                                     _commands.keys().join(QLatin1Char('|')) +
                                                                     QStringLiteral("]"));
        _parser.AddHelpOption();
        _parser.AddVersionOption();
        const QStringList arguments = QCoreApplication::arguments();
        _parser.Parse(arguments);
        const QStringList words = _parser.PositionalArguments();
        const QString word = words.isEmpty() ? QString() : words.first();
        // The command word is tested before the help and version options below, so a known word
        // wins over them.
        if (!word.isEmpty() && _commands.contains(word)) {
            const std::shared_ptr<ICommand> command = _commands.value(word);
            // Connected before the command is scheduled, so that its end cannot be missed.
            connect(command.get(), &ICommand::Terminated, this, &Program::OnCommandTerminated);
            // Execute has to start inside exec(): QCoreApplication::exit does nothing while no
            // loop runs, so a command that ended before exec() would leave the loop waiting for
            // ever. The lambda holds its own pointer to the command and its own copy of the
            // arguments, and passes the parser member, which lives as long as the program.
            QTimer::singleShot(1, [command, this, arguments] { command->Execute(_parser, arguments); });
            return QCoreApplication::exec();
        }
        if (_parser.IsSet(QStringLiteral("help")))
            _parser.ShowHelp(0);
        if (_parser.IsSet(QStringLiteral("version")))
            _parser.ShowVersion();
        // Reached without a word and also with an unknown one, when neither help nor version was
        // asked for.
        const std::string text = "You need to give a command";
        ORU_LOG_ERROR(_logger, text);
        std::cerr << text << "\n";
        std::cerr.flush();
        _parser.ShowHelp(-1);
        return -1;
    } catch (const std::exception& exception) {
        const std::string text = std::string("Error during brelo excution: ") + exception.what();
        ORU_LOG_ERROR(_logger, text);
        std::cerr << text << "\n";
        std::cerr.flush();
        return -1;
    } catch (...) {
        const std::string text = "Error during brelo excution";
        ORU_LOG_ERROR(_logger, text);
        std::cerr << text << "\n";
        std::cerr.flush();
        return -1;
    }
}

// Takes the text by value and edits that copy. The match is literal and case-sensitive and covers
// each occurrence: with the password pw1, "get pw1 pw1" becomes "get ******** ********".
QString Program::Masked(QString text) const
{
    for (const QString& word : PasswordWords(_downloadSettings))
        text.replace(word, QStringLiteral("********"));
    return text;
}

// The value given to exit() becomes the return value of exec() in Run.
void Program::OnCommandTerminated(bool passed)
{
    QCoreApplication::exit(passed ? 0 : -1);
}

} // namespace Oru::Brelo
