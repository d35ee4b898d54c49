// The discover program: reports the connected modules and their features through the logger.
#include "Discover/Discover.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::DiscoverApplication application(argc, argv);
    return application.Run();
}
