// Image file formats with their names, file extensions and suffix patterns.
#pragma once

#include <string_view>

namespace Oru::ResourcesLibrary::Image {

enum class FileFormat
{
    None = 0,
    Raw = 1,
    Yuv = 2,
    PlanarYuv = 3,
    Mono = 4,
    Bmp = 5,
    Jpeg = 6,
    Png = 7,
    Pbm = 8,
    Pgm = 9,
    Ppm = 10,
    Ascii = 11,
    Hpp = 12,
    C = 13,
    Qt = 14,
    Bars = 15,
    BarsWithText = 16,
};

// Values beyond the table give the entry of None: its name, the empty extension and suffix.
class FileFormatHelper
{
public:
    static const char* GetString(unsigned format);
    // The extension with its dot, such as ".bmp".
    static const char* GetExtension(FileFormat format);
    // A printf pattern with two numbers and a text, or the empty text.
    static const char* GetSuffix(FileFormat format);
    // The format named by the text from the path's last '.': None for no dot, a lone dot
    // or a '/' after the dot. Letter case is ignored and the comparison runs over the
    // path's extension only, so that the first table extension it begins wins (".b" is
    // Bmp) while a longer one (".cpp") matches nothing.
    static FileFormat GetFromExtension(std::string_view path);
    // Where a path's extension begins (its last dot) by the rules of GetFromExtension,
    // or npos when it has none.
    static size_t ExtensionStart(std::string_view path);
};

} // namespace Oru::ResourcesLibrary::Image
