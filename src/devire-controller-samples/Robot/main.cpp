// The robot program: simulated modules on the fake bus driven by a state file.
#include "Robot/Robot.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::Robot application(argc, argv);
    return application.Run();
}
