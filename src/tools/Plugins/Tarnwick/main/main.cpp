// The Tarnwick program: validates the OLED flash of the panel's modules with a test pattern and CRCs.
#include "Tarnwick/main/TarnwickApp.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::TarnwickApp application(argc, argv);
    return application.Run();
}
