// The oleds program: steps icon numbers through the OLED icon slots of the connected modules.
#include "Oleds/Oleds.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::OledsApplication application(argc, argv);
    return application.Run();
}
