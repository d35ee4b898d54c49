// Version parsing, printing and ordering.
#include "Oru/Wy/Core/Version.h"

#include "Oru/Wy/Core/Exception.h"

#include <cstdio>

namespace Oru::Wy::Core {

const Version& Version::Zero()
{
    static const Version zero(0, 0, 0, 0);
    return zero;
}

Version Version::Parse(const char* text)
{
    unsigned int parts[4] = {0, 0, 0, 0};
    const int count = text == nullptr ? 0 : std::sscanf(text, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    POSTCONDITION(count >= 2);
    return Version(parts[0], parts[1], parts[2], parts[3]);
}

std::string Version::ToString() const
{
    return std::to_string(_parts[0]) + '.' + std::to_string(_parts[1]) + '.' + std::to_string(_parts[2]) + '.' +
           std::to_string(_parts[3]);
}

bool operator==(const Version& a, const Version& b)
{
    for (int i = 0; i < 4; ++i) {
        if (a._parts[i] != b._parts[i])
            return false;
    }
    return true;
}

bool operator<(const Version& a, const Version& b)
{
    for (int i = 0; i < 4; ++i) {
        // The first differing part decides; later parts are not looked at.
        if (a._parts[i] != b._parts[i])
            return a._parts[i] < b._parts[i];
    }
    // Equal versions are not less than each other, as ordered containers and sorting require.
    return false;
}

std::ostream& operator<<(std::ostream& stream, const Version& version)
{
    return stream << version._parts[0] << '.' << version._parts[1] << '.' << version._parts[2] << '.'
                  << version._parts[3];
}

} // namespace Oru::Wy::Core
