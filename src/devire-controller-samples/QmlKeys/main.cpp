// keyview: the QML keys sample.
#include "QmlApplication.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::QmlApplication application(argc, argv);
    return application.Run();
}
