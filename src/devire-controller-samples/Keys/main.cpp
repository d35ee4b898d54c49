// The keys program: prints the key states of every module with keys and lights the keys held down.
#include "Keys/Keys.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Sample::KeysApplication application(argc, argv);
    return application.Run();
}
