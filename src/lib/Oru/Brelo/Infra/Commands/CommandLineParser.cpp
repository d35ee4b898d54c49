// The package tool's command-line parser over the toolkit's parser.
#include "Oru/Brelo/Infra/Commands/CommandLineParser.h"

namespace Oru::Brelo {

// Forwards the tool's parser interface to one QCommandLineParser, which holds both the definitions
// and the results of the last parse. Options have to be added before Parse or Process runs, and
// IsSet, Value and PositionalArguments are meaningful only afterwards. The shorter overloads fill
// in the left-out arguments and end in the longest one, so each kind of definition reaches the
// toolkit at a single place.
void CommandLineParser::SetDescription(const QString& description)
{
    _parser.setApplicationDescription(description);
}

void CommandLineParser::AddHelpOption()
{
    // The toolkit returns the option it made; it is not needed, since Process recognises the help
    // option by itself.
    static_cast<void>(_parser.addHelpOption());
}

void CommandLineParser::AddVersionOption()
{
    static_cast<void>(_parser.addVersionOption());
}

void CommandLineParser::AddPositionalArgument(const QString& name, const QString& description)
{
    AddPositionalArgument(name, description, QString());
}

void CommandLineParser::AddPositionalArgument(const QString& name, const QString& description, const QString& syntax)
{
    _parser.addPositionalArgument(name, description, syntax);
}

void CommandLineParser::ClearPositionalArguments()
{
    _parser.clearPositionalArguments();
}

QStringList CommandLineParser::PositionalArguments() const
{
    return _parser.positionalArguments();
}

void CommandLineParser::AddOption(const QString& name, const QString& description)
{
    // An empty value name is what makes the toolkit treat the option as a plain switch.
    AddOption(QStringList{name}, description, QString(), QString());
}

void CommandLineParser::AddOption(const QStringList& names, const QString& description)
{
    AddOption(names, description, QString(), QString());
}

void CommandLineParser::AddOption(const QString& name, const QString& description, const QString& valueName,
                                  const QString& defaultValue)
{
    AddOption(QStringList{name}, description, valueName, defaultValue);
}

void CommandLineParser::AddOption(const QStringList& names, const QString& description, const QString& valueName,
                                  const QString& defaultValue)
{
    // The toolkit answers false and does not add the option when one of its names is already
    // taken. That answer is dropped here, so callers must keep names distinct over the parser's
    // whole life.
    static_cast<void>(_parser.addOption(QCommandLineOption(names, description, valueName, defaultValue)));
}

bool CommandLineParser::IsSet(const QString& name) const
{
    // Any name of an option finds it: one declared as "f" and "force" is set under "force" when
    // the user typed -f.
    return _parser.isSet(name);
}

QString CommandLineParser::Value(const QString& name) const
{
    // When the option was given several times, the last value counts.
    return _parser.value(name);
}

bool CommandLineParser::Parse(const QStringList& arguments)
{
    return _parser.parse(arguments);
}

void CommandLineParser::Process(const QStringList& arguments)
{
    _parser.process(arguments);
}

void CommandLineParser::ShowHelp()
{
    ShowHelp(0);
}

void CommandLineParser::ShowHelp(int exitCode)
{
    // Exits inside the call, so objects on the callers' stacks are not destroyed.
    _parser.showHelp(exitCode);
}

void CommandLineParser::ShowVersion()
{
    _parser.showVersion();
}

QString CommandLineParser::ErrorText()
{
    return _parser.errorText();
}

} // namespace Oru::Brelo
