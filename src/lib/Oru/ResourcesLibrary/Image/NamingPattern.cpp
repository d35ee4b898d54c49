// The conversion check and the formatting of naming patterns.
#include "Oru/ResourcesLibrary/Image/NamingPattern.h"

#include "Oru/Wy/Core/Exception.h"

#include <cstdio>
#include <vector>

namespace Oru::ResourcesLibrary::Image::NamingPattern {

// Checks printf-style patterns before they reach snprintf and builds numbered paths from them. The
// scanner compares each conversion with the expected kinds, and the formatter refuses a pattern
// that does not take exactly one integer. Path building picks the effective pattern, formats the
// index, then applies the folder, the replacement name and the extension in that order.
bool HasConversions(std::string_view pattern, std::string_view kinds)
{
    size_t found = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        ++i;
        if (i < pattern.size() && pattern[i] == '%')
            continue;
        while (i < pattern.size() && std::string_view("-+ #0").find(pattern[i]) != std::string_view::npos)
            ++i;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
            ++i;
        // Rejects a pattern that ends inside a conversion, and one conversion too many before
        // `kinds` is indexed past its end.
        if (i >= pattern.size() || found >= kinds.size())
            return false;
        // Length modifiers, precision and '*' land here and fail, since they would need other
        // arguments: "%04u" passes as 'i', "%ld" stops at 'l'.
        const char conversion = pattern[i];
        const bool integer = conversion == 'u' || conversion == 'd' || conversion == 'i';
        if (kinds[found] == 'i' ? !integer : conversion != 's')
            return false;
        ++found;
    }
    return found == kinds.size();
}

bool IsValid(std::string_view pattern)
{
    return HasConversions(pattern, "i");
}

std::string Format(const std::string& pattern, int64_t index, size_t limit)
{
    PRECONDITION(IsValid(pattern), "invalid naming pattern '" + pattern + "'");
    // One extra byte holds the terminator; snprintf cuts longer text to fit.
    std::vector<char> buffer(limit + 1);
    // The one conversion is an int-sized integer; unsigned conversions see its bits.
    std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), static_cast<int>(index));
    return buffer.data();
}

namespace {

// The pattern a naming numbers with.
std::string EffectivePattern(const std::string& naming)
{
    // A naming without '%' is replaced whole, so "still.bmp" with index 7 gives "0007".
    return naming.empty() || naming.find('%') == std::string::npos ? std::string("%04d") : naming;
}

} // namespace

std::string FactoryPattern(std::string directory, std::string naming, const char* extension)
{
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    if (naming.empty())
        naming = "%04u";
    if (naming.find('.') == std::string::npos)
        naming += extension;
    return directory + naming;
}

std::string Numbered(const std::string& naming, int64_t index)
{
    return Format(EffectivePattern(naming), index);
}

std::string NumberedPath(const std::string& directory, const std::string& naming, int64_t index,
                         const std::string& name, const char* extension)
{
    constexpr size_t pathLimit = 511;
    const std::string pattern = EffectivePattern(naming);
    const std::string numbered = Format(pattern, index, pathLimit);
    // The folder is joined without a separator, so `directory` must bring its own '/'.
    std::string path = pattern.find('/') != std::string::npos ? numbered : directory + numbered;
    if (!name.empty()) {
        // The name replaces what follows the last slash: "out/0003.png" with name "cover.png"
        // becomes "out/cover.png".
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
    }
    if (path.find('.') == std::string::npos)
        path += extension;
    // Folder, name and extension were added after the first cut, so the limit is applied again.
    return path.substr(0, pathLimit);
}

} // namespace Oru::ResourcesLibrary::Image::NamingPattern
