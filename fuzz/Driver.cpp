// Runs a fuzz target without libFuzzer: every file of the seed corpus, then a fixed number of deterministic
// mutations of them, so that every test build exercises the target the same way.
//
//   NAME_fuzz_driver CORPUS_DIR [-runs=N] [-seed=S] [-max_len=L] [-crash=PATH] [-skip=FILE_NAME]...
//   NAME_fuzz_driver FILE...      replays single inputs, as a libFuzzer binary does
#include "FuzzCheck.h"
#include "Mutator.h"
#include "SaveOnCrash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using pondwick::fuzz::Bytes;

struct Seed {
    std::string name;
    Bytes bytes;
};

bool ReadFile(const std::filesystem::path& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Flag(const std::string& argument, const std::string& name, unsigned long long& value) {
    const std::string prefix = "-" + name + "=";
    if (argument.rfind(prefix, 0) != 0) {
        return false;
    }
    value = std::strtoull(argument.c_str() + prefix.size(), nullptr, 10);
    return true;
}

void Run(const Bytes& bytes, const std::string& label) {
    pondwick::fuzz::SetCurrentInput(bytes.data(), bytes.size(), label);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long runs = 2000;
    unsigned long long seedValue = 1;
    unsigned long long maxLen = 4096;
    std::string crashPath = "fuzz-failure.bin";
    std::vector<std::filesystem::path> paths;
    // Regression inputs of faults whose fix has not landed yet: named, so that they stay visible.
    std::vector<std::string> skipped;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        unsigned long long ignored = 0;
        if (Flag(argument, "runs", runs) || Flag(argument, "seed", seedValue) ||
            Flag(argument, "max_len", maxLen)) {
            continue;
        }
        if (argument.rfind("-crash=", 0) == 0) {
            crashPath = argument.substr(7);
        } else if (argument.rfind("-skip=", 0) == 0) {
            skipped.push_back(argument.substr(6));
        } else if (!argument.empty() && argument[0] == '-' && Flag(argument, argument.substr(1), ignored)) {
            continue; // a libFuzzer option we do not need
        } else {
            paths.emplace_back(argument);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR|FILE... [-runs=N] [-seed=S] [-max_len=L]\n", argv[0]);
        return 2;
    }
    pondwick::fuzz::SaveInputOnCrash(crashPath);

    std::vector<Seed> seeds;
    bool onlyFiles = true;
    for (const auto& path : paths) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            onlyFiles = false;
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (std::find(skipped.begin(), skipped.end(), entry.path().filename().string()) !=
                    skipped.end()) {
                    std::printf("skipping %s: its fault is not fixed yet\n", entry.path().string().c_str());
                    continue;
                }
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            // Directory order differs between machines; the mutations must not.
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const auto& file : files) {
            Seed seed{file.string(), {}};
            if (!ReadFile(file, seed.bytes)) {
                std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
                return 2;
            }
            seeds.push_back(std::move(seed));
        }
    }
    for (const Seed& seed : seeds) {
        Run(seed.bytes, seed.name);
    }
    if (onlyFiles) {
        std::printf("replayed %zu inputs\n", seeds.size());
        return 0;
    }
    const std::size_t seedCount = seeds.size();
    // An empty corpus still gets mutated, from nothing.
    if (seeds.empty()) {
        seeds.push_back(Seed{"(empty)", {}});
    }

    pondwick::fuzz::Random random(seedValue);
    Bytes current = seeds[0].bytes;
    for (unsigned long long i = 0; i < runs; ++i) {
        // Mostly keep mutating the last input, so that edits pile up; now and then start again from a seed.
        if (random.Below(4) == 0) {
            current = seeds[random.Below(seeds.size())].bytes;
        }
        const Bytes& other = seeds[random.Below(seeds.size())].bytes;
        current = pondwick::fuzz::Mutate(current, other, static_cast<std::size_t>(maxLen), random);
        Run(current, "mutation " + std::to_string(i) + " of -seed=" + std::to_string(seedValue));
    }
    std::printf("%zu seeds and %llu mutations: every property held\n", seedCount, runs);
    return 0;
}
