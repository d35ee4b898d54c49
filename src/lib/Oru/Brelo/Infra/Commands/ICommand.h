// The interface of one package-tool command, which reports its end by signal.
#pragma once

#include <QObject>
#include <QStringList>

namespace Oru::Brelo {

class ICommandLineParser;

class ICommand : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // `arguments` is the process's whole argument list, program name first.
    virtual void Execute(ICommandLineParser& parser, const QStringList& arguments) = 0;

signals:
    void Terminated(bool passed);
};

} // namespace Oru::Brelo
