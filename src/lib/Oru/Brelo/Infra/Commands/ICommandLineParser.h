// The interface through which the package tool declares and reads its command-line syntax.
#pragma once

#include <QString>
#include <QStringList>

namespace Oru::Brelo {

// One instance per run; definitions accumulate over its life. Main thread only.
class ICommandLineParser
{
public:
    virtual ~ICommandLineParser() = default;

    virtual void SetDescription(const QString& description) = 0;
    virtual void AddHelpOption() = 0;
    virtual void AddVersionOption() = 0;
    virtual void AddPositionalArgument(const QString& name, const QString& description) = 0;
    virtual void AddPositionalArgument(const QString& name, const QString& description, const QString& syntax) = 0;
    // Drops the definitions shown in the help; the words already parsed stay.
    virtual void ClearPositionalArguments() = 0;
    // The non-option words of the last parse, the program name excluded.
    virtual QStringList PositionalArguments() const = 0;
    // An option without value.
    virtual void AddOption(const QString& name, const QString& description) = 0;
    virtual void AddOption(const QStringList& names, const QString& description) = 0;
    // An option that takes a value.
    virtual void AddOption(const QString& name, const QString& description, const QString& valueName,
                           const QString& defaultValue) = 0;
    virtual void AddOption(const QStringList& names, const QString& description, const QString& valueName,
                           const QString& defaultValue) = 0;
    virtual bool IsSet(const QString& name) const = 0;
    // The option's value, or its default.
    virtual QString Value(const QString& name) const = 0;
    // Writes nothing and never ends the process; false with the reason in ErrorText().
    virtual bool Parse(const QStringList& arguments) = 0;
    // Ends the process on a parse error (status 1, error on standard error) and after
    // the help or version (status 0, on standard output); otherwise returns.
    virtual void Process(const QStringList& arguments) = 0;
    // The help on standard output, then the end of the process with status 0.
    virtual void ShowHelp() = 0;
    virtual void ShowHelp(int exitCode) = 0;
    virtual void ShowVersion() = 0;
    virtual QString ErrorText() = 0;
};

} // namespace Oru::Brelo
