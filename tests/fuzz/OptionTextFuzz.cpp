// Command-line words on the option readers: the decimal option reader against strtoll, and the
// screenshot command line. An input is its words separated by zero bytes.
#include "FuzzTarget.h"

#include "Oru/ResourcesLibrary/Image/FileNaming.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/DecimalOption.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Swallows the syntax and help texts.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The reader accepts exactly what strtoll reads into the range, and keeps a refused value.
void CheckDecimal(const std::string& word, int64_t minimum, int64_t maximum)
{
    errno = 0;
    const long long expected = std::strtoll(word.c_str(), nullptr, 10);
    const bool inRange = errno != ERANGE && expected >= minimum && expected <= maximum;
    int64_t value = minimum - 1;
    const bool accepted = Oru::Wy::Core::ReadDecimal(word.c_str(), minimum, maximum, value);
    Check(accepted == inRange);
    Check(accepted ? value == expected : value == minimum - 1);
}

} // namespace

namespace Oru::Fuzz {

std::vector<Input> Seeds()
{
    using namespace std::string_literals;
    // The hostile values of the options' tests, and ordinary command lines.
    return {
        Bytes("index\0"s "7"),
        Bytes("index\0"s "-1"),
        Bytes("index\0"s "4294967296"),
        Bytes("index\0"s "99999999999999999999"),
        Bytes("delay\0"s "-1"),
        Bytes("blink=65536"),
        Bytes("sector\0"s "65536\0"s "count\0"s "256"),
        Bytes("x\0"s "shots/cap%u.bmp\0"s "-format\0"s "raw"),
        Bytes("file\0"s "cap%s%u\0"s "?"),
        Bytes("  +12\0"s "20ms\0"s "-9223372036854775808\0"s "9223372036854775807"),
    };
}

} // namespace Oru::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Never destroyed: standard output is flushed at exit, after the statics are gone.
    static NullBuffer* const null = new NullBuffer;
    static std::streambuf* const kept = std::cout.rdbuf(null);
    (void)kept;
    std::vector<std::string> words{"Scrimble"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 32; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& each : words) {
        argv.push_back(each.data());
        CheckDecimal(each, 0, 65535);
        CheckDecimal(each, 0, 4294967295);
        CheckDecimal(each, INT32_MIN, INT32_MAX);
    }
    argv.push_back(nullptr);
    try {
        Oru::ResourcesLibrary::Image::FileNaming naming(Oru::ResourcesLibrary::Image::FileNaming::defaultNaming,
                                                        Oru::ResourcesLibrary::Image::FileFormat::Png, 1, true, "");
        const int result = naming.Parse(static_cast<int>(words.size()), argv.data(), true);
        Check(result == 0 || result == 1);
        naming.GetFilePath(naming.index, "");
    } catch (const Oru::Wy::Core::BaseException&) {
    }
    return 0;
}
