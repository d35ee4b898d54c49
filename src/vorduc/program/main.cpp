// vorduc: the USB module tool.
#include "vorduc/Application.h"

int main(int argc, char** argv)
{
    Oru::DevireController::Vorduc::Application application;
    return application.Run(argc, argv);
}
