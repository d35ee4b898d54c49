// Screenshot naming: command-line parsing, pattern composition and the stored number.
#include "Oru/ResourcesLibrary/Image/FileNaming.h"

#include "Oru/ResourcesLibrary/Image/NamingPattern.h"
#include "Oru/ResourcesLibrary/Image/Output.h"
#include "Oru/Wy/Core/AsciiCompare.h"
#include "Oru/Wy/Core/DecimalOption.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace Oru::ResourcesLibrary::Image {

namespace {

// Turns command-line words, paths and stored settings into the pattern from which screenshot file
// names are formatted. Paths are split by PathParts, and Compose fills the missing parts from the
// current pattern. Set and Parse check the result before storing it, and GetFilePath puts a number
// into it. The number lives between runs in a small text file; it has to be loaded before Parse,
// since a later load would replace one given by an index option.
constexpr unsigned fileFormatCount = static_cast<unsigned>(FileFormat::BarsWithText) + 1;

bool IsAcceptedPattern(std::string_view pattern)
{
    // Set treats a refusal as a broken precondition, while Parse reports it as a syntax error, so
    // both must keep using this same test.
    return pattern.find('%') == std::string_view::npos || NamingPattern::IsValid(pattern);
}

// The format whose name is `text`, case ignored; fileFormatCount when none.
unsigned FindFormat(std::string_view text)
{
    // Covers the values 0 to 16, which needs the enumerators to stay without gaps and BarsWithText
    // to stay the last.
    for (unsigned i = 0; i < fileFormatCount; ++i)
        if (Oru::Wy::Core::EqualsIgnoreCase(text, FileFormatHelper::GetString(i)))
            return i;
    return fileFormatCount;
}

// A file descriptor closed at scope end.
class Descriptor
{
public:
    // Takes ownership of the descriptor; a negative one from a failed open is accepted and never
    // closed.
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            close(_fd);
    }
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return _fd; }
    bool IsRegular() const
    {
        // Asks about the open descriptor, not the path, so the answer holds for the very file that
        // is then read or written.
        struct stat status;
        return _fd >= 0 && fstat(_fd, &status) == 0 && S_ISREG(status.st_mode);
    }

private:
    int _fd;
};

} // namespace

// Pads to three digits without cutting longer numbers: 7 gives "image007" and 1234 gives
// "image1234".
const char* const FileNaming::defaultNaming = "image%03u";
const char* const FileNaming::defaultIndexPath = "/tmp/screen_index.txt";

PathParts::PathParts(std::string_view path)
{
    const size_t slash = path.rfind('/');
    size_t nameStart = 0;
    // A '/' that is the only one and leads stays in the name: "/shot.bmp" gives no folder, the
    // name "/shot" and the extension ".bmp", whereas "/tmp/shot.bmp" gives the folder "/tmp/" and
    // the name "shot".
    if (slash != std::string_view::npos && slash != 0) {
        folder = std::string(path.substr(0, slash + 1));
        nameStart = slash + 1;
    }
    size_t nameEnd = path.size();
    const size_t dot = path.rfind('.');
    // The dot must lie in the file name, so "a.b/c" has no extension. A path of ".bmp" has an
    // empty name, which lets Set change the extension alone.
    if (dot != std::string_view::npos && dot >= nameStart && dot + 1 != path.size() && path[dot + 1] != '.' &&
        path.find('/', dot) == std::string_view::npos) {
        extension = std::string(path.substr(dot));
        nameEnd = dot;
    }
    name = std::string(path.substr(nameStart, nameEnd - nameStart));
}

FileNaming::FileNaming(std::string naming, FileFormat fileFormat, uint32_t index, bool skipFirst, std::string indexPath)
    : naming(std::move(naming)), fileFormat(fileFormat), index(index), skipFirst(skipFirst), indexPath(std::move(indexPath))
{
}

void FileNaming::LoadDefaultIndex(const char* path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and the negative descriptor then fails
    // IsRegular.
    const Descriptor file(open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.IsRegular())
        return;
    // At most 31 bytes are read, which leaves room for the terminating zero.
    char buffer[32];
    const ssize_t count = read(file.Get(), buffer, sizeof buffer - 1);
    if (count <= 0)
        return;
    buffer[count] = 0;
    std::istringstream text(buffer);
    uint32_t value;
    // Extraction goes to a local first, because a failed one also writes to its target; text such
    // as "4294967296" therefore leaves the index as it was.
    if (text >> value)
        index = value;
}

void FileNaming::LoadDefaultIndex()
{
    // A number that cannot be loaded must not stop the caller, so numbering just goes on from the
    // present index.
    try {
        LoadDefaultIndex(indexPath.c_str());
    } catch (...) {
    }
}

void FileNaming::SaveDefaultIndex(const char* path)
{
    // O_EXCL tells a file made here from one already there; only a new one gets its mode set, and
    // the second open never creates.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // The umask narrows the mode given to open, for example to 0600 under 077, so it is set again.
    if (fd >= 0)
        fchmod(fd, 0644);
    else
        fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    const Descriptor file(fd);
    // The file is emptied only after it proved regular, hence no O_TRUNC above. Without the
    // truncation, writing "7" over "100" would leave "700".
    if (!file.IsRegular() || ftruncate(file.Get(), 0) != 0)
        return;
    const std::string text = std::to_string(index);
    if (write(file.Get(), text.data(), text.size()) < 0)
        return;
}

void FileNaming::SaveDefaultIndex()
{
    try {
        SaveDefaultIndex(indexPath.c_str());
    } catch (...) {
    }
}

void FileNaming::Set(std::string pattern)
{
    // The check and its message read the pattern, so they must come before the move.
    PRECONDITION(IsAcceptedPattern(pattern), "naming pattern '" + pattern + "'");
    naming = std::move(pattern);
}

void FileNaming::Set(std::string folder, std::string name, std::string extension)
{
    FileFormat format = fileFormat;
    std::string pattern = Compose(std::move(folder), std::move(name), std::move(extension), format);
    // The std::string argument picks the overload that stores a whole pattern. A string_view would
    // pick the one that splits a path and calls back into this method.
    Set(std::move(pattern));
    fileFormat = format;
}

std::string FileNaming::Compose(std::string folder, std::string name, std::string extension, FileFormat& format) const
{
    // With the current pattern "/tmp/a%03u.bmp", a lone name "b%u" is joined with the folder
    // "/tmp/" and the extension ".bmp".
    const PathParts current(naming);
    if (folder.empty())
        folder = current.folder;
    if (name.empty())
        name = current.name;
    if (!extension.empty()) {
        // A given extension decides the format even when it names none, which gives None.
        format = FileFormatHelper::GetFromExtension(extension);
    } else {
        // Without a given extension the format stays; its own extension is used only when the
        // current pattern has none.
        extension = current.extension;
        if (extension.empty())
            extension = FileFormatHelper::GetExtension(format);
    }
    std::string fileName = name;
    if (!extension.empty()) {
        if (extension[0] != '.')
            fileName += '.';
        fileName += extension;
    }
    return Oru::Wy::Core::Path::Combine(folder, fileName);
}

void FileNaming::Set(std::string_view path)
{
    const PathParts parts(path);
    Set(parts.folder, parts.name, parts.extension);
}

bool FileNaming::SetFormat(const std::string& text)
{
    const unsigned format = FindFormat(text);
    return format < fileFormatCount && SetFormat(static_cast<FileFormat>(format));
}

bool FileNaming::SetFormat(FileFormat format)
{
    // The writer is made only to learn whether the format has one, and is dropped at once.
    if (!Output::Create(format, "", ""))
        return false;
    fileFormat = format;
    return true;
}

std::string FileNaming::GetFilePath(uint32_t number, std::string_view name) const
{
    if (!name.empty()) {
        // Set works on a copy because this method is const; the name still inherits the folder and
        // extension of this pattern, and the number plays no part.
        FileNaming copy(*this);
        copy.Set(name);
        return copy.naming;
    }
    if (naming.find('%') != std::string::npos)
        return NamingPattern::Format(naming, number, 4095);
    return NamingPattern::Format(defaultNaming, number, 4095);
}

int FileNaming::Parse(int argc, char** argv, bool otherOptions)
{
    std::string folder;
    std::string name;
    std::string extension;
    int plainWords = 0;
    bool nameTaken = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        if ((!argument.empty() && argument[0] == '?') || argument.substr(0, 2) == "/?")
            return ShowHelp();
        const bool isOption = !argument.empty() && argument[0] == '-';
        // The dash is optional for the known words, so a plain "index" or "bmp" is never taken as
        // a naming; "file index" is the way to use such a name.
        const std::string option(isOption ? argument.substr(1) : argument);
        const bool hasNext = i + 1 < argc && argv[i + 1];
        if (Oru::Wy::Core::EqualsIgnoreCase(option, "help"))
            return ShowHelp();
        if (option == "index") {
            if (!hasNext)
                return ShowSyntax("index, missing value");
            // A number outside 32 bits (-1 among them) is refused, not wrapped.
            if (!Oru::Wy::Core::ReadDecimal(argv[++i], index))
                return ShowSyntax(option.c_str());
        } else if (option == "format") {
            if (!hasNext)
                return ShowSyntax("format, missing value");
            if (!SetFormat(std::string(argv[++i])))
                return ShowSyntax(option.c_str());
        } else if (FindFormat(option) < fileFormatCount) {
            fileFormat = static_cast<FileFormat>(FindFormat(option));
        } else if (option == "file") {
            if (!hasNext)
                return ShowSyntax("naming, missing value");
            const PathParts parts(argv[++i]);
            // A plain naming word beats the file option in either order: it overwrites an earlier
            // one and blocks a later one. Of several file options the first counts.
            if (!nameTaken) {
                folder = parts.folder;
                name = parts.name;
                extension = parts.extension;
                nameTaken = true;
            }
        } else if (isOption) {
            if (!otherOptions)
                return ShowSyntax(option.c_str());
        } else {
            // With skipFirst the first plain word is only counted and the second is the naming;
            // further plain words are ignored.
            if ((plainWords == 0 && !skipFirst) || (plainWords == 1 && skipFirst)) {
                const PathParts parts(argument);
                folder = parts.folder;
                name = parts.name;
                extension = parts.extension;
                nameTaken = true;
            }
            ++plainWords;
        }
    }
    // The composed pattern is checked before anything of it is applied.
    FileFormat format = fileFormat;
    // An extension in the naming overrides a format option: "format png" with "a%u.bmp" ends as
    // Bmp. With no naming given, the current pattern is composed anew and gains the format's
    // extension if it had none.
    std::string pattern = Compose(folder, name, extension, format);
    if (!IsAcceptedPattern(pattern))
        return ShowSyntax(("naming, invalid pattern " + pattern).c_str());
    naming = std::move(pattern);
    fileFormat = format;
    return 0;
}

void FileNaming::ShowHelp(std::ostream& out) const
{
    const unsigned format = static_cast<unsigned>(fileFormat);
    out << "[format] [naming] [index " << index << "]\nformat    raw | bmp | png ["
        << (format < fileFormatCount ? FileFormatHelper::GetString(format) : "") << "]\nnaming    " << naming
        << " (must include %%u, may include full path)\nindex     screenshot number; default is stored in "
        << defaultIndexPath << '\n';
}

int FileNaming::ShowHelp() const
{
    ShowHelp(std::cout);
    return 0;
}

int FileNaming::ShowSyntax(const char* option) const
{
    if (option)
        std::cout << "Invalid option " << option << '\n';
    // The result 1 lets Parse return this call directly as its error code.
    ShowHelp();
    return 1;
}

std::ostream& operator<<(std::ostream& out, const FileNaming& naming)
{
    const unsigned format = static_cast<unsigned>(naming.fileFormat);
    return out << naming.naming << ' ' << (format < fileFormatCount ? FileFormatHelper::GetString(format) : "") << ' '
               << naming.index;
}

} // namespace Oru::ResourcesLibrary::Image
