// One injected input command: its ticket and its parameters, and how its ticket event prints them.
#pragma once

#include <json/json.h>

#include <chrono>
#include <ostream>
#include <string>

namespace Oru::DevireController {

// Copied by value into the command queue.
struct Command
{
    // Given by the input routes, one per command, counting up.
    int ticket = 0;
    // "inputKey" and the command's other parameters.
    Json::Value value;

    // "ticket <ticket> key <inputKey>".
    std::ostream& Print(std::ostream& out) const;
    // The members "ticket", "value" (the result) and "param" (the styled
    // value, ending with a line feed), without the braces around them.
    std::ostream& PrintJson(std::ostream& out, int result) const;
};

// The local date and time of `moment`, from one reading: 2026-12-19T13:02:05,042.
// Threads: any.
std::string FormatStamp(std::chrono::system_clock::time_point moment);

} // namespace Oru::DevireController
