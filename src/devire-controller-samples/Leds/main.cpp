// The leds program: walks the colours across the LEDs of the connected modules.
#include "Leds/Leds.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::LedsApplication application(argc, argv);
    return application.Run();
}
