// A text file over a whole binary file, without decoding.
#pragma once

#include "Oru/Wy/Qt/Core/Files/File.h"
#include "Oru/Wy/Qt/Core/Files/ITextFile.h"

namespace Oru::Wy::Qt::Core {

class TextFile : public ITextFile
{
public:
    explicit TextFile(const std::string& path);

    std::string Read() override;
    void Write(const std::string& text) override;
    bool Remove() override;

private:
    File _file;
};

} // namespace Oru::Wy::Qt::Core
