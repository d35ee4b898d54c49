// A program that runs one test command through the package tool's command base and
// parser, for the tests that check exit statuses and output from outside the process.
//
//   OruBreloCommandProbe test [--flag] ITEM   the command "test"; prints "executed ITEM"
//   OruBreloCommandProbe version [NAME] [-i|-a] the real version command on an empty repository
//   OruBreloCommandProbe help                  the parser's ShowHelp()
//   OruBreloCommandProbe help-failed           the parser's ShowHelp(-1)
//
// The command's run ends the program with 0 when it passed and 255 when it did not.
#include "Oru/Brelo/Infra/Commands/AbstractCommand.h"
#include "Oru/Brelo/Infra/Commands/CommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/InitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Commands/VersionCommand.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"
#include "support/RecordingLoggerFactory.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>

namespace {

class EmptyRepository : public Oru::Brelo::IPackageRepository
{
public:
    void ClearItems() override {}
    void Sync() override {}
    void DetectInstalled() override {}
    Oru::Hsk::List<std::shared_ptr<Oru::Brelo::IPackage>> Items() const override { return {}; }
    std::shared_ptr<Oru::Brelo::IPackage> Find(const QString&) override { return nullptr; }
};

class TestCommand : public Oru::Brelo::AbstractCommand
{
public:
    TestCommand(Oru::Brelo::IInitializableBuilderFactory& builders, Oru::Brelo::IPackageRepository& repository)
        : AbstractCommand(builders.Create(), repository, nullptr, "test", "A test command")
    {
    }

protected:
    void InnerConfigure(Oru::Brelo::ICommandLineParser& parser) override
    {
        parser.AddPositionalArgument("item", "The item to use [ITEM]", "[ITEM]");
        parser.AddOption(QStringList{"f", "flag"}, "A flag without value");
    }
    bool InnerParse(Oru::Brelo::ICommandLineParser& parser) override
    {
        const QStringList words = parser.PositionalArguments();
        if (words.size() != 2) {
            std::cerr << "You need to specify the item" << std::endl;
            return false;
        }
        _item = words.at(1);
        return true;
    }
    bool InnerExecute() override
    {
        std::cout << "executed " << _item.toStdString() << std::endl;
        return true;
    }

private:
    QString _item;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("probe");
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Brelo::CommandLineParser parser;
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == "help" || mode == "help-failed") {
        parser.SetDescription("The probe");
        if (mode == "help")
            parser.ShowHelp();
        parser.ShowHelp(-1);
        return 3;
    }

    // As the composition root declares the top level before a command runs.
    parser.SetDescription("The probe");
    parser.AddPositionalArgument("command", "The command to run");
    parser.AddHelpOption();
    parser.AddVersionOption();
    parser.Parse(arguments);

    Oru::Wy::Qt::Core::InitializableBuilderFactory libraryBuilders(loggers);
    const auto offline = std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(loggers);
    const auto online = std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(loggers);
    Oru::Brelo::InitializableBuilderFactory builders(libraryBuilders, offline, online);
    EmptyRepository repository;
    // "version" runs the real version command on an empty repository: its command-line refusals.
    std::unique_ptr<Oru::Brelo::AbstractCommand> command;
    if (mode == "version")
        command = std::make_unique<Oru::Brelo::VersionCommand>(builders, repository, loggers);
    else
        command = std::make_unique<TestCommand>(builders, repository);
    int status = 3;
    QObject::connect(command.get(), &Oru::Brelo::ICommand::Terminated,
                     [&status](bool passed) { status = passed ? 0 : 255; });
    command->Execute(parser, arguments);
    return status;
}
