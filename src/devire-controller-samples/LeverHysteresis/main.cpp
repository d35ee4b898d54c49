// The hysteresis program: logs the lever positions and lets the lever module's keys switch the value filters.
#include "LeverHysteresis/LeverHysteresis.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::LeverApplication application(argc, argv);
    return application.Run();
}
