// The libusb stand-in's hooks for its own tests; the libusb functions themselves are libusb.h's.
#pragma once

#include <string>

namespace Oru::Testing {

// Ends the simulated panel (threads, flash images, FIFO) and makes a new one
// from the environment as it is now. Only while no thread uses libusb.
void RestartSimulatedUsb();

// The control FIFO's path; empty when none could be made.
std::string SimulatedUsbFifo();

} // namespace Oru::Testing
