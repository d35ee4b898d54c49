// The flash CRC (CRC-16/ARC, continued from the caller's value) and the expected CRCs of built-in sectors.
#pragma once

#include <cstdint>
#include <vector>

uint16_t crc_next(uint16_t crc, uint8_t byte);
uint16_t crc_continouscalc(uint16_t crc, const uint8_t* data, uint16_t length);
// One CRC from 0 per slice of sectorSize bytes; the last slice is continued with 0xFF.
std::vector<uint16_t> GetSectorCrc(const std::vector<uint8_t>& data, uint16_t sectorSize);
// The CRC of a sector holding its built-in content: an icon in each of sectors 2
// to 246, two sectors per screen from 247 on; 0 for a sector without such content.
uint16_t GetCrc(uint16_t sector);
