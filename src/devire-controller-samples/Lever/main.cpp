// The lever program: logs the positions of the lever module.
#include "Lever/Lever.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::LeverApplication application(argc, argv);
    return application.Run();
}
