// The maintenance menu's entry point.
#include "Sources/Application.h"

// Prepares Qt and the environment, runs the application and returns its exit code.
int main(int argc, char** argv)
{
    // Qt needs this attribute before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    Oru::DevireController::Tool::PrepareEnvironment();
    int code = 1;
    {
        // The inner scope destroys the application before main returns.
        Oru::DevireController::Tool::Application application(QStringLiteral("Maintenance"), argc, argv);
        code = application.Run();
    }
    return code;
}
