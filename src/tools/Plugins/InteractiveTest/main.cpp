// The workbench program: the interactive hardware test.
#include "InteractiveTest/InteractiveTest.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::InteractiveTest application(argc, argv);
    return application.Run();
}
