// The console line buffer, 120 blanks wide until the program knows the console's width.
#include "vorduc/ConsoleLog.h"

Oru::DevireController::Vorduc::ConsoleLog logger;
