// A four-part version number a.b.c.d.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Oru::Wy::Core {

class Version
{
public:
    constexpr Version(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision)
        : _parts{major, minor, build, revision}
    {
    }

    // 0.0.0.0 stands for a missing version.
    static const Version& Zero();
    // Missing trailing parts are 0; fewer than two numbers throw PostCondition.
    static Version Parse(const char* text);

    uint32_t GetPart(int index) const { return _parts[index]; }
    std::string ToString() const;

    friend bool operator==(const Version& a, const Version& b);
    friend bool operator!=(const Version& a, const Version& b) { return !(a == b); }
    friend bool operator<(const Version& a, const Version& b);
    friend std::ostream& operator<<(std::ostream& stream, const Version& version);

private:
    uint32_t _parts[4];
};

} // namespace Oru::Wy::Core
