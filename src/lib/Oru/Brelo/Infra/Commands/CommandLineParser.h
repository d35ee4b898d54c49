// The package tool's command-line parser over the toolkit's parser.
#pragma once

#include "Oru/Brelo/Infra/Commands/ICommandLineParser.h"

#include <QCommandLineParser>

namespace Oru::Brelo {

// ShowHelp and ShowVersion never return: the toolkit ends the process.
class CommandLineParser : public ICommandLineParser
{
public:
    void SetDescription(const QString& description) override;
    void AddHelpOption() override;
    void AddVersionOption() override;
    void AddPositionalArgument(const QString& name, const QString& description) override;
    void AddPositionalArgument(const QString& name, const QString& description, const QString& syntax) override;
    // Options are not affected: a switch declared for one command stays declared for the parser's
    // life.
    void ClearPositionalArguments() override;
    // The command's own word counts as the first entry: "install foo" gives two words, "install"
    // at 0 and "foo" at 1.
    QStringList PositionalArguments() const override;
    void AddOption(const QString& name, const QString& description) override;
    void AddOption(const QStringList& names, const QString& description) override;
    void AddOption(const QString& name, const QString& description, const QString& valueName,
                   const QString& defaultValue) override;
    void AddOption(const QStringList& names, const QString& description, const QString& valueName,
                   const QString& defaultValue) override;
    bool IsSet(const QString& name) const override;
    QString Value(const QString& name) const override;
    // Leaves the help and version options to the caller, who has to ask IsSet for them; Process
    // acts on them itself.
    bool Parse(const QStringList& arguments) override;
    void Process(const QStringList& arguments) override;
    void ShowHelp() override;
    void ShowHelp(int exitCode) override;
    void ShowVersion() override;
    QString ErrorText() override;

private:
    // Each parse replaces the words and options found by the one before, while the definitions
    // stay. Asking for results before the first parse makes the toolkit log a warning.
    QCommandLineParser _parser;
};

} // namespace Oru::Brelo
