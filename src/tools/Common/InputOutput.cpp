// The value file's reads and writes.
#include "Common/InputOutput.h"

#include <fstream>

namespace Oru::DevireController::Tessolan {

namespace {

template <class Number>
Number ReadNumber(const std::string& path)
{
    Number value = 0;
    std::ifstream in(path);
    // On overflow the stream stores the type's largest or smallest value, not 0, so every failed
    // read is reset here.
    if (in && !(in >> value))
        value = 0;
    return value;
}

} // namespace

bool InputOutput::Write(const std::string& text) const
{
    std::ofstream out(_path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The text may still sit in the stream's buffer. Closing pushes it out, so a refusal by the
    // file shows in fail() only after this line.
    out.close();
    return !out.fail();
}

bool InputOutput::Write(char character) const
{
    return Write(std::string(1, character));
}

int InputOutput::ReadInt() const
{
    return ReadNumber<int>(_path);
}

unsigned int InputOutput::ReadUInt() const
{
    return ReadNumber<unsigned int>(_path);
}

bool InputOutput::ReadBool() const
{
    return ReadUInt() == 0;
}

std::string InputOutput::Read() const
{
    std::ifstream in(_path, std::ios::in | std::ios::binary);
    if (!in)
        return {};
    constexpr std::streamsize Size = 256;
    char buffer[Size];
    std::streamsize held = 0;
    while (held < Size) {
        // readsome hands over only what is ready without waiting and may give 0 at the start of an
        // unread file. The plain read below then fetches the bytes or meets the end.
        std::streamsize got = in.readsome(buffer + held, Size - held);
        if (got <= 0) {
            in.read(buffer + held, Size - held);
            got = in.gcount();
        }
        held += got;
        if (in.fail() || in.eof())
            break;
    }
    // The length is passed on, so zero bytes in the file stay in the text.
    return std::string(buffer, static_cast<std::size_t>(held));
}

} // namespace Oru::DevireController::Tessolan
