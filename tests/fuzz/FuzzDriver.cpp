// Runs a fuzz target without libFuzzer, as ctest does: its seeds, then a fixed number of
// deterministic mutations of each, every input on a thread with a stack as small as a web
// server worker's and under a cap on single allocations.
//   <target>                     seeds and mutations (--mutations N per seed, default 300)
//   <target> FILE...             those inputs, to replay a finding
//   <target> --write-seeds DIR   the seeds as files, the start of a libFuzzer corpus
#include "FuzzTarget.h"

#include "support/AllocationLimit.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// Civetweb's workers run with about 100 KiB of stack.
constexpr size_t StackBytes = 100 * 1024;
// No parser needs a single buffer this large for inputs of a few kilobytes.
constexpr size_t AllocationCap = 64u << 20;

struct Job
{
    const Oru::Fuzz::Input* input;
};

void* RunOne(void* argument)
{
    const auto* job = static_cast<const Job*>(argument);
    Oru::Testing::AllocationLimit limit(AllocationCap);
    LLVMFuzzerTestOneInput(job->input->data(), job->input->size());
    return nullptr;
}

void Run(const Oru::Fuzz::Input& input)
{
    Job job{&input};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &RunOne, &job) != 0) {
        std::perror("pthread_create");
        std::abort();
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Values that sit at the edges of the fields parsers read.
constexpr uint32_t Interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000,
                                    0xFFFFFFF0, 0xFFFFFFFF};

Oru::Fuzz::Input Mutate(Oru::Fuzz::Input input, std::mt19937& random)
{
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const size_t size = input.size();
        switch (random() % 6) {
        case 0:
            if (size != 0)
                input[random() % size] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            if (size != 0)
                input[random() % size] = static_cast<uint8_t>(random());
            break;
        case 2:
            if (size >= 4) {
                const uint32_t value = Interesting[random() % std::size(Interesting)];
                const size_t at = random() % (size - 3);
                for (int i = 0; i < 4; ++i)
                    input[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
            }
            break;
        case 3:
            input.resize(size == 0 ? 0 : random() % size);
            break;
        case 4:
            for (int i = 0, count = static_cast<int>(random() % 16); i < count; ++i)
                input.push_back(static_cast<uint8_t>(random()));
            break;
        default:
            // Digits and separators, for the texts.
            if (size != 0)
                input[random() % size] = static_cast<uint8_t>("0123456789-+ \0"[random() % 14]);
            break;
        }
    }
    return input;
}

Oru::Fuzz::Input ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return Oru::Fuzz::Input(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    int mutations = 300;
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        const std::vector<Oru::Fuzz::Input> seeds = Oru::Fuzz::Seeds();
        std::filesystem::create_directories(argv[2]);
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream file(std::filesystem::path(argv[2]) / ("seed-" + std::to_string(i)), std::ios::binary);
            file.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--mutations") == 0) {
        mutations = std::atoi(argv[2]);
    } else if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            Run(ReadFile(argv[i]));
        return 0;
    }
    const std::vector<Oru::Fuzz::Input> seeds = Oru::Fuzz::Seeds();
    std::mt19937 random(20261227);
    size_t runs = 0;
    for (const Oru::Fuzz::Input& seed : seeds) {
        Run(seed);
        ++runs;
        for (int i = 0; i < mutations; ++i, ++runs)
            Run(Mutate(seed, random));
    }
    // Not through std::cout, which a target may have silenced.
    std::printf("%zu inputs from %zu seeds\n", runs, seeds.size());
    return 0;
}
