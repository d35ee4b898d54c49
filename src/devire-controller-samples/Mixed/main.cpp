// The mixed program: the dial's events with the running angle, the dial braked whenever the lever moves.
#include "Mixed/Mixed.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::MixedApplication application(argc, argv, "Dial", true, true, "");
    return application.Run();
}
