// The progress file that the launcher watches: rewritten in place, never through a symbolic link.
#pragma once

#include "Oru/Wy/Qt/Core/Files/ITextFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"

#include <memory>
#include <string>

namespace Oru::DevireController::Tools {

// A whole text file that is opened without following a symbolic link and
// must be a regular file. Write creates it (mode 0644) when missing and
// otherwise truncates it in place, so that a watcher keeps seeing the same
// file. Errors throw BaseException with the text file's messages.
class ProgressFile : public Oru::Wy::Qt::Core::ITextFile
{
public:
    explicit ProgressFile(std::string path);

    std::string Read() override;
    void Write(const std::string& text) override;
    bool Remove() override;

private:
    // An open descriptor of the regular file, or -1.
    int Open(int flags) const;

    const std::string _path;
};

class ProgressFileFactory : public Oru::Wy::Qt::Core::ITextFileFactory
{
public:
    std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> Create(const std::string& path) override;
};

} // namespace Oru::DevireController::Tools
