// The twinkle program: flashes the LEDs of the connected modules.
#include "BlinkingLeds/BlinkingLeds.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::BlinkingLedsApplication application(argc, argv);
    return application.Run();
}
