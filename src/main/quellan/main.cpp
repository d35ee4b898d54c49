// The launcher program quellan: the panel's connect-and-update screen, its exit code read by the start script.
#include "Application.h"
#include "Launcher.h"

int main(int argc, char** argv)
{
    return Oru::Quellan::RunLauncher<Oru::Quellan::Application>(argc, argv);
}
