// Runs of blanks for indented report lines, without building a string each time.
#pragma once

namespace Oru::Wy::Core {

class Indentation
{
public:
    static constexpr int MaxBlanks = 64;

    // `count` blanks (none below 1, at most MaxBlanks); the text lives as long as the process.
    static const char* Blanks(int count);

    // Exactly MaxBlanks blanks.
    static const char _spaces[MaxBlanks + 1];
};

} // namespace Oru::Wy::Core
