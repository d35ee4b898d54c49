// The showcase program: steps icon numbers through the OLED icon slots and walks the colours across the LEDs of the connected modules.
#include "LedsAndOleds/LedsAndOleds.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::OledsApplication application(argc, argv);
    return application.Run();
}
