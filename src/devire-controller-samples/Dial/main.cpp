// The dial program: prints the dial's events with the running angle and brakes the dial on any module key.
#include "Dial/Dial.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::DialApplication application(argc, argv);
    return application.Run();
}
