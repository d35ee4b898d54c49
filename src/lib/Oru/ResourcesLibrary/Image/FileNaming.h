// Screenshot file naming: the pattern, the format, the number and its file between runs.
#pragma once

#include "Oru/ResourcesLibrary/Image/FileFormat.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace Oru::ResourcesLibrary::Image {

// A naming pattern is a path whose file name holds one integer conversion (%u, %03u, %d,
// %i; "%%" is a literal), or a plain path without '%' that every number shares.
class FileNaming
{
public:
    static const char* const defaultNaming;
    static const char* const defaultIndexPath;

    FileNaming(std::string naming, FileFormat fileFormat, uint32_t index, bool skipFirst,
               std::string indexPath = defaultIndexPath);

    // The number stored at `path`, read without following a symbolic link and only from a
    // regular file; the number is unchanged when there is none.
    void LoadDefaultIndex(const char* path);
    void LoadDefaultIndex();
    // Writes the number as decimal text; a link or a file that is not regular is left alone,
    // a new file gets the mode 0644.
    void SaveDefaultIndex(const char* path);
    void SaveDefaultIndex();

    // A pattern with a '%' must hold exactly one integer conversion (precondition).
    void Set(std::string naming);
    // Missing parts come from the current pattern; an extension sets the format.
    void Set(std::string folder, std::string name, std::string extension);
    void Set(std::string_view path);
    // Case ignored; false for a name that is no format.
    bool SetFormat(const std::string& text);
    // Accepts and stores every format that has a writer.
    bool SetFormat(FileFormat format);
    // With a name: the pattern that name gives, unformatted; without: the pattern formatted
    // with `index`, or "image%03u" formatted when the pattern holds no '%'.
    std::string GetFilePath(uint32_t index, std::string_view name) const;
    // 0 after success or help, 1 after a syntax error (nothing of the naming then changes).
    int Parse(int argc, char** argv, bool otherOptions);
    void ShowHelp(std::ostream& out) const;
    int ShowHelp() const;
    int ShowSyntax(const char* option) const;

private:
    // The pattern of Set(folder, name, extension) and the format it gives, applied to nothing.
    std::string Compose(std::string folder, std::string name, std::string extension, FileFormat& format) const;

public:
    std::string naming;
    FileFormat fileFormat;
    uint32_t index;
    bool skipFirst;
    // Where the number is kept between runs.
    std::string indexPath;
};

std::ostream& operator<<(std::ostream& out, const FileNaming& naming);

// The folder (up to the last '/', empty when the only '/' leads), name and extension (from
// the last '.', when it is not last, not followed by '.' nor by a '/') of a path.
struct PathParts
{
    explicit PathParts(std::string_view path);
    std::string folder;
    std::string name;
    std::string extension;
};

} // namespace Oru::ResourcesLibrary::Image
