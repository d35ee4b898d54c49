// The reply of one flash command as its signal carries it.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace Oru::DevireController::Features {

using CommandResult = QByteArray;

// A copy of the bytes, in order.
CommandResult ToArray(const std::vector<uint8_t>& bytes);

} // namespace Oru::DevireController::Features
