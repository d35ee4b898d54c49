// The buttons program: prints the key states of every module with buttons and lights the buttons held down.
#include "Buttons/Buttons.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::ButtonsApplication application(argc, argv);
    return application.Run();
}
