// What every fuzz target of a parser provides: libFuzzer's entry point and the seed inputs,
// among them the hostile inputs of the parser's unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Parses one input; returns 0. Refusals with the parser's own exceptions are normal; anything
// else (another exception, a crash, a sanitizer report, a buffer over the driver's cap) is a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Oru::Fuzz {

using Input = std::vector<uint8_t>;

// The inputs the driver starts from and mutates, and that seed a libFuzzer corpus.
std::vector<Input> Seeds();

inline Input Bytes(const std::string& text)
{
    return Input(text.begin(), text.end());
}

// A file of the process's own, rewritten for each input, for parsers that read paths: created
// under the temporary folder and removed from it at once, its path the descriptor's link.
class ScratchFile
{
public:
    explicit ScratchFile(const char* prefix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The file holds `size` bytes of `data`, then zero bytes up to `fileSize` (a sparse tail)
    // when that is larger.
    void Write(const uint8_t* data, size_t size, uint64_t fileSize = 0);
    const std::string& Path() const { return _path; }

private:
    std::string _path;
    int _fd = -1;
};

} // namespace Oru::Fuzz
