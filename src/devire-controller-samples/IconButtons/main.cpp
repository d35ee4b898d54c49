// The keycaps program: the icon-buttons sample.
#include "IconButtons/IconButtons.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::ButtonsApplication application(argc, argv);
    return application.Run();
}
