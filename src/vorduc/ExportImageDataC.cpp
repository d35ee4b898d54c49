// Source-code exports of pixel bytes.
#include "vorduc/ExportImageDataC.h"

#include <iomanip>
#include <stdexcept>

namespace Oru::DevireController::Vorduc::ExportImage {

// Generates C++ source text from pixel bytes. Write prints the rows as brace-enclosed hex lists,
// and the Save overloads put such rows alone into a file. Open and Close write the text around a
// pair of generated tables: Open leaves both array initialisers unfinished, the entries go into
// the streams next, and Close ends the arrays and adds their accessors.
std::ostream& DataC::Write(std::ostream& stream, const std::vector<uint8_t>& data, uint16_t, uint16_t rows,
                           uint16_t bytesPerRow)
{
    const std::streamsize width = stream.width();
    const char fill = stream.fill();
    const std::ios_base::fmtflags flags = stream.flags();
    stream << std::hex << std::uppercase << std::setfill('0');
    for (std::size_t r = 0; r < rows; ++r) {
        const uint8_t* row = data.data() + r * bytesPerRow;
        stream << "    {";
        for (std::size_t i = 0; i < bytesPerRow; ++i) {
            // No separator precedes the first byte. Later a space comes before even indexes only,
            // which groups the bytes in pairs.
            if (i > 0)
                stream << (i % 2 == 0 ? ", " : ",");
            // The width applies to the next output only, so it is set for each byte and after the
            // "0x". Without the cast the byte would print as a character.
            stream << "0x" << std::setw(2) << static_cast<unsigned>(row[i]);
        }
        stream << "},\n";
    }
    stream.width(width);
    stream.fill(fill);
    stream.flags(flags);
    return stream;
}

bool DataC::Save(const char* path, const std::vector<uint8_t>& data, uint16_t width, uint16_t rows,
                 uint16_t bytesPerRow)
{
    if (path == nullptr)
        return false;
    std::ofstream file(path, std::ios::trunc);
    if (!file.is_open())
        return false;
    Write(file, data, width, rows, bytesPerRow);
    file.flush();
    return file.good();
}

bool DataC::Save(const char* path, const std::vector<uint8_t>& data)
{
    // The check comes before the file is opened, so data of a wrong size leave an existing file as
    // it was.
    if (data.size() != 384)
        throw std::runtime_error("wrong ico size " + std::to_string(data.size()));
    return Save(path, data, 48, 16, 24);
}

void DataC::Open(const std::string& directory, const std::string& name, uint16_t width, std::ofstream& dataFile,
                 std::ofstream& infoFile)
{
    // The directory is joined as it stands and needs its own trailing separator: "out/" and "Icon"
    // give "out/IconsData.cpp".
    const std::string base = directory + name + 's';
    dataFile.open(base + "Data.cpp", std::ios::trunc);
    // A byte holds two pixels, so width 48 declares rows of 24 bytes.
    dataFile << "#include \"../IconInfo.h\"\nstatic const uint8_t " << name << "sData[][" << std::dec << width / 2
             << "] = {\n";
    infoFile.open(base + "Info.cpp", std::ios::trunc);
    infoFile << "#include \"../IconType.h\"\n#include \"../IconInfo.h\"\nstatic const IconInfo " << name
             << "sInfo[] = {\n";
}

void DataC::Close(const std::string& name, uint16_t rowsPerItem, std::ofstream& dataFile, std::ofstream& infoFile)
{
    // Each stream is tested by itself, so one file that failed to open does not keep the other
    // from being finished.
    if (dataFile.is_open()) {
        // The data array has one entry per pixel row, so an item starts at index × rowsPerItem:
        // with 16 rows, item 2 starts at entry 32.
        dataFile << "};\nconst uint8_t* Get" << name << "Data(int32_t index) "
                 << "{ return " << name << "sData[index * " << std::dec << rowsPerItem << "]; }\n";
        dataFile.close();
    }
    if (infoFile.is_open()) {
        infoFile << "};\nconst IconInfo& Get" << name << "Info(int32_t index) { return " << name
                 << "sInfo[index]; }\nint32_t Get" << name << "Count() { return static_cast<int32_t>(sizeof(" << name
                 << "sInfo)/sizeof(" << name << "sInfo[0])); }\n";
        infoFile.close();
    }
}

} // namespace Oru::DevireController::Vorduc::ExportImage
