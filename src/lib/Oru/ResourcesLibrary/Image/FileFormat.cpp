// The image file format table and the lookup by extension.
#include "Oru/ResourcesLibrary/Image/FileFormat.h"

#include "Oru/Wy/Core/AsciiCompare.h"

namespace Oru::ResourcesLibrary::Image {

namespace {

// One row of the format table; its strings are literals, so the pointers handed out by the helpers
// stay valid for the whole run.
struct FileFormatInfo
{
    const char* name;
    const char* extension;
    // A printf-style pattern in some rows: whoever formats it has to supply two ints and a string,
    // in that order.
    const char* suffix;
};

// Indexed by the value of FileFormat, so rows must keep the enumeration's order. The order also
// settles ties in GetFromExtension, where the first match wins.
constexpr FileFormatInfo fileFormats[] = {
    {"None", "", ""},
    {"Raw", ".raw", ".%d.%d.%s.ub"},
    {"Yuv", ".yuv", ".%d.%d.%s"},
    {"PlanarYuv", ".planar.yuv", ".%d.%d.%s"},
    {"Mono", ".gray", ""},
    {"Bmp", ".bmp", ""},
    {"Jpeg", ".jpg", ""},
    {"Png", ".png", ""},
    {"Pbm", ".pbm", ""},
    {"Pgm", ".pgm", ""},
    {"Ppm", ".ppm", ""},
    {"Ascii", ".txt", ""},
    {"Hpp", ".hpp", ""},
    {"C", ".c", ""},
    {"Qt", ".auto", ""},
    {"Bars", ".bar", ""},
    {"BarsWithText", ".rec", ""},
};

constexpr unsigned fileFormatCount = sizeof fileFormats / sizeof fileFormats[0];
// Stops the build when the table and the enumeration differ in length; two rows swapped would go
// unnoticed.
static_assert(fileFormatCount == static_cast<unsigned>(FileFormat::BarsWithText) + 1);

// A number outside the table gives the None row, so the accessors return a name or an empty string
// and not null.
const FileFormatInfo& Entry(unsigned format)
{
    return fileFormats[format < fileFormatCount ? format : 0];
}

} // namespace

const char* FileFormatHelper::GetString(unsigned format)
{
    return Entry(format).name;
}

const char* FileFormatHelper::GetExtension(FileFormat format)
{
    return Entry(static_cast<unsigned>(format)).extension;
}

const char* FileFormatHelper::GetSuffix(FileFormat format)
{
    return Entry(static_cast<unsigned>(format)).suffix;
}

// Gives the position of the last dot, or npos without a usable extension: "a.bmp" gives 1, while
// "name." and "dir.d/file" give npos, the latter because a slash follows the dot.
size_t FileFormatHelper::ExtensionStart(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == path.size() || path[dot + 1] == '.' ||
        path.find('/', dot) != std::string_view::npos)
        return std::string_view::npos;
    return dot;
}

FileFormat FileFormatHelper::GetFromExtension(std::string_view path)
{
    const size_t dot = ExtensionStart(path);
    if (dot == std::string_view::npos)
        return FileFormat::None;
    const std::string_view extension = path.substr(dot);
    for (unsigned format = 1; format < fileFormatCount; ++format) {
        const std::string_view known = fileFormats[format].extension;
        // The given extension may be a shortened form of the known one, in either case: ".BM"
        // finds Bmp, and ".b" does too because it stands before Bars. A longer one such as ".jpeg"
        // does not match ".jpg". ExtensionStart guarantees a character after the dot, so a lone
        // dot cannot match every row.
        if (extension.size() <= known.size() && Oru::Wy::Core::EqualsIgnoreCase(extension, known.substr(0, extension.size())))
            return static_cast<FileFormat>(format);
    }
    return FileFormat::None;
}

} // namespace Oru::ResourcesLibrary::Image
