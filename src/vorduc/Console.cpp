// The terminal window size of standard output.
#include "vorduc/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace Oru::DevireController::Vorduc {

int Console::GetSize(int16_t& width, int16_t& height)
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return -1;
    width = static_cast<int16_t>(size.ws_col);
    height = static_cast<int16_t>(size.ws_row);
    return 0;
}

} // namespace Oru::DevireController::Vorduc
