// The Skivel program: writes an OLED icon and screen pack into the flash of the panel's modules.
#include "Skivel/main/SkivelApp.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::SkivelApp application(argc, argv);
    return application.Run();
}
