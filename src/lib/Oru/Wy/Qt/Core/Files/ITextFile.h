// The interface of a text file that is read and written whole.
#pragma once

#include <string>

namespace Oru::Wy::Qt::Core {

class ITextFile
{
public:
    virtual ~ITextFile() = default;

    // The bytes unchanged, zero bytes included.
    virtual std::string Read() = 0;
    virtual void Write(const std::string& text) = 0;
    virtual bool Remove() = 0;
};

} // namespace Oru::Wy::Qt::Core
