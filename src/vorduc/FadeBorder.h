// The frame drawn around icons before they are checked and written.
#pragma once

#include "vorduc/IconType.h"

#include <cstdint>
#include <vector>

// Set by the command line: every icon written passes through FadeBorder before its CRC.
extern bool fadeBorder;

// Frames a 48 × 16 icon of 384 bytes in place: rows 0 and 15 whole, the first and
// last pixel of the other rows. Types 1 to 95 and 199 to 212 stay unchanged; the
// level is 15 for an odd type and 3 for an even one. Other sizes are left alone.
void FadeBorder(IconType type, std::vector<uint8_t>& pixels);
