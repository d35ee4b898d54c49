// Source-code arrays of pixel bytes and the generated pixel and record tables of the built-in sets.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc::ExportImage {

class DataC
{
public:
    // Each row as "    {0x00,0x11, 0x22,0x33, ...},"; the width is not used. The
    // stream's width, fill and flags are put back afterwards.
    static std::ostream& Write(std::ostream& stream, const std::vector<uint8_t>& data, uint16_t width,
                               uint16_t rows, uint16_t bytesPerRow);
    // False for a null path, a file that cannot be created or a failed write.
    static bool Save(const char* path, const std::vector<uint8_t>& data, uint16_t width, uint16_t rows,
                     uint16_t bytesPerRow);
    // An icon: 384 bytes as 16 rows of 24; std::runtime_error "wrong ico size <n>" otherwise.
    static bool Save(const char* path, const std::vector<uint8_t>& data);

    // Creates <directory><name>sData.cpp and <directory><name>sInfo.cpp with their
    // heads; a file that cannot be created leaves its stream failed.
    static void Open(const std::string& directory, const std::string& name, uint16_t width,
                     std::ofstream& dataFile, std::ofstream& infoFile);
    // Writes the accessors Get<name>Data, Get<name>Info and Get<name>Count into
    // whichever file is open, and closes it.
    static void Close(const std::string& name, uint16_t rowsPerItem, std::ofstream& dataFile,
                      std::ofstream& infoFile);
};

} // namespace Oru::DevireController::Vorduc::ExportImage
