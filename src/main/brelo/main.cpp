// The package tool's entry: signals, application identity, logging, the run lock and the composition root.
#include "Oru/Brelo/Infra/Packages/RunLock.h"
#include "Oru/Brelo/Program.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggingUtils.h"
#include "Oru/Wy/Core/Logging/ProgramSignalHandler.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <log4cplus/initializer.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

const char* const LogConfigFile = "brelo-log.cfg";
const char* const Label = "BRELO";
const char* const Version = "1.2.4.261";

} // namespace

// The built-in source list lives in a static library, whose resources are registered by hand.
static void RegisterResources()
{
    Q_INIT_RESOURCE(brelo_uris);
}

int main(int argc, char** argv)
{
    const log4cplus::Initializer logInitializer;
    Oru::Wy::Core::ProgramSignalHandler::Install(LogConfigFile);

    RegisterResources();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(ORU_ORGANISATION_DOMAIN));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Version));
    QCoreApplication::setOrganizationName(QStringLiteral("ORU"));

    Oru::Wy::Core::LoggingUtils::ConfigureLogging(LogConfigFile, Label);
    Oru::Wy::Core::LoggingUtils::LogApplicationStart(Version, Label, "");
    Oru::Wy::Core::LoggingUtils::LogQtVersion(Oru::Wy::Core::Version(QT_VERSION_MAJOR, QT_VERSION_MINOR,
                                                                     QT_VERSION_PATCH, 0));

    int result = -1;
    {
        Oru::Wy::Core::LoggerFactory loggerFactory;
        const std::shared_ptr<Oru::Wy::Core::ILogger> logger = loggerFactory.Create("main");
        // Held from before the command to the end, so that two runs never share the package folders.
        Oru::Brelo::RunLock runLock(loggerFactory);
        if (!runLock.Acquire()) {
            std::cerr << "Unable to lock the package tool's folder : " << runLock.Problem() << std::endl;
        } else {
            Oru::Brelo::Program program(loggerFactory);
            ORU_LOG_DEBUG(logger, "Command line arguments: "
                                      << program.Masked(QCoreApplication::arguments().join(QLatin1Char(' ')))
                                             .toUtf8()
                                             .toStdString());
            result = program.Run();
        }
    }
    std::cout.flush();
    std::fflush(stdout);
    return result;
}
