// Raw icon files.
#include "vorduc/Ico.h"

#include "vorduc/Bmp.h"
#include "vorduc/RegularFile.h"

#include <strings.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Oru::DevireController::Vorduc {

int Ico::Load(std::istream& stream, std::vector<uint8_t>& pixels)
{
    pixels.resize(Size);
    const std::streamsize got = stream.readsome(reinterpret_cast<char*>(pixels.data()), Size);
    if (got == static_cast<std::streamsize>(Size))
        return static_cast<int>(Size);
    // No partial icon is handed on: after 100 bytes the vector is empty and the result is 100.
    pixels.clear();
    return static_cast<int>(got);
}

void Ico::Load(const char* path, std::vector<uint8_t>& pixels)
{
    // The last dot decides, so "a.bmp.raw" is read as raw. A null path counts as one without an
    // extension and ends in the exception below.
    const char* extension = path != nullptr ? std::strrchr(path, '.') : nullptr;
    if (extension != nullptr && strcasecmp(extension, ".bmp") == 0) {
        Bmp::Load(path, pixels);
        return;
    }
    if (extension == nullptr)
        throw std::runtime_error(std::string("cannot read ") + (path != nullptr ? path : ""));
    RegularFileStream file(path);
    if (!file.IsOpen())
        throw std::runtime_error(CannotRead(path, file.Cause()));
    Load(file.Stream(), pixels);
}

std::ostream& Ico::Write(std::ostream& stream, const std::vector<uint8_t>& bytes)
{
    return stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Ico::Save(const char* path, const std::vector<uint8_t>& bytes)
{
    if (path == nullptr)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    Write(file, bytes);
    // Forces the buffered bytes out before the state is tested, so that a write failure such as a
    // full disk reaches the result.
    file.flush();
    return file.good();
}

} // namespace Oru::DevireController::Vorduc
