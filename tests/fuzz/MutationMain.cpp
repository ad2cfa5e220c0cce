// A seeded mutation loop for builds without libFuzzer (g++): it reads the seed folders, feeds the
// target each seed, then mutated copies until the time or the run count is used up. It takes
// libFuzzer's flags of the same meaning, so CTest runs either build with one command line.
#include "tests/fuzz/FuzzSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Input = std::vector<uint8_t>;

// The input that runs, kept for the report of a hang.
const std::vector<uint8_t>* g_Running = nullptr;

// Runs as a signal handler in the middle of an input, so it keeps to plain system calls and _Exit:
// stdio, allocation or exit handlers could block on a lock or heap the interrupted code holds. It
// does not return, and the process ends with status 70.
void OnTimeout(int)
{
    static const char message[] =
        "==fuzz== input ran longer than the timeout: a hang; written to timeout-input\n";
    (void)!write(2, message, sizeof message - 1);
    if (g_Running) {
        const int out = open("timeout-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            (void)!write(out, g_Running->data(), g_Running->size());
            close(out);
        }
    }
    std::_Exit(70);
}

// Walks folders recursively and stores each readable file as one seed; an empty file gives an
// empty seed. A path that cannot be opened is skipped silently. Directory order is unspecified, so
// the same random seed may give other inputs on another file system.
void ReadSeeds(const std::filesystem::path& Path, std::vector<Input>& Seeds)
{
    std::error_code ec;
    if (std::filesystem::is_directory(Path, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(Path, ec))
            ReadSeeds(entry.path(), Seeds);
        return;
    }
    std::ifstream in(Path, std::ios::binary);
    if (in)
        Seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pieces that move an XML reader off its usual path.
const char* const kTokens[] = {
    "<",  ">",   "</",          "/>",    "<!--", "-->",     "<?xml ?>", "<![CDATA[",  "]]>",
    "&#", "&#x", ";",           "&amp;", "&",    "=",       "\r\n",     "2147483647", "-2147483648",
    "-1", "0",   "99999999999", "\\",    "..",   "<DESC/>", "</ENT>"};

// Applies one to four random steps to Data in place. Seeds must not be empty, since the splice
// step indexes it unchecked. A step adds at most 512 bytes, so one call adds at most 2048.
void Mutate(Input& Data, const std::vector<Input>& Seeds, std::mt19937_64& Random)
{
    // Gives 0 to Below - 1, and 0 for 0 to avoid a modulo by zero; callers still check for empty
    // data before indexing.
    auto pick = [&](size_t Below) { return Below == 0 ? size_t(0) : size_t(Random() % Below); };
    const int steps = 1 + int(pick(4));
    for (int s = 0; s < steps; ++s) {
        switch (pick(7)) {
        case 0: // flip one bit
            if (!Data.empty())
                Data[pick(Data.size())] ^= uint8_t(1u << pick(8));
            break;
        case 1: // cut a range
            if (!Data.empty()) {
                const size_t at = pick(Data.size());
                // With 100 bytes and at = 90, n is 1 to 10, so the range cannot pass the end.
                const size_t n = 1 + pick(std::min<size_t>(64, Data.size() - at));
                Data.erase(Data.begin() + long(at), Data.begin() + long(at + n));
            }
            break;
        case 2: { // insert a token
            const char* token = kTokens[pick(std::size(kTokens))];
            // The + 1 allows appending, and lets this step work on empty data.
            Data.insert(Data.begin() + long(pick(Data.size() + 1)), token, token + std::strlen(token));
            break;
        }
        case 3: // duplicate a range elsewhere
            if (!Data.empty()) {
                const size_t at = pick(Data.size());
                const size_t n = 1 + pick(std::min<size_t>(256, Data.size() - at));
                // Copied out first, because a vector may not insert a range of its own elements.
                const Input piece(Data.begin() + long(at), Data.begin() + long(at + n));
                Data.insert(Data.begin() + long(pick(Data.size() + 1)), piece.begin(), piece.end());
            }
            break;
        case 4: // a random byte
            if (!Data.empty())
                Data[pick(Data.size())] = uint8_t(Random());
            break;
        case 5: { // splice in a piece of another seed
            const Input& other = Seeds[pick(Seeds.size())];
            if (!other.empty()) {
                const size_t at = pick(other.size());
                const size_t n = 1 + pick(std::min<size_t>(512, other.size() - at));
                Data.insert(Data.begin() + long(pick(Data.size() + 1)), other.begin() + long(at),
                            other.begin() + long(at + n));
            }
            break;
        }
        default: // swap a digit for another
            // Gives up after 16 random positions, so data with few digits may stay unchanged.
            for (size_t tries = 0; tries < 16 && !Data.empty(); ++tries) {
                uint8_t& c = Data[pick(Data.size())];
                if (c >= '0' && c <= '9') {
                    c = uint8_t('0' + pick(10));
                    break;
                }
            }
        }
    }
}

// Returns Default unless Arg is exactly Name followed by "=", so main can try every flag on each
// argument without losing earlier values. For "-runs=500", n is 5 and the number is parsed from
// index 6.
long FlagValue(const char* Arg, const char* Name, long Default)
{
    const size_t n = std::strlen(Name);
    if (std::strncmp(Arg, Name, n) == 0 && Arg[n] == '=')
        return std::strtol(Arg + n + 1, nullptr, 10);
    return Default;
}

} // namespace

int main(int argc, char** argv)
{
    // With these defaults neither limit is set, and only the seeds are run.
    long seconds = 0, runs = -1, seed = 1, timeout = 20;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            seconds = FlagValue(argv[i], "-max_total_time", seconds);
            runs = FlagValue(argv[i], "-runs", runs);
            seed = FlagValue(argv[i], "-seed", seed);
            timeout = FlagValue(argv[i], "-timeout", timeout);
        } else {
            ReadSeeds(argv[i], seeds);
        }
    }
    // Mutation and the choice of a seed below both need at least one entry.
    if (seeds.empty())
        seeds.emplace_back();
    std::signal(SIGALRM, OnTimeout);
    std::mt19937_64 generator{uint64_t(seed)};
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    long executed = 0;
    auto run = [&](const Input& Data) {
        // Set before the alarm is armed, so the handler finds the right input. A timeout of 0 arms
        // no alarm.
        g_Running = &Data;
        alarm(unsigned(timeout));
        LLVMFuzzerTestOneInput(Data.data(), Data.size());
        alarm(0);
        ++executed;
    };
    for (const Input& s : seeds)
        run(s);
    Input data;
    // The seeds count as runs: -runs=100 with 30 seeds leaves 70 mutated inputs.
    while ((runs < 0 || executed < runs) &&
           (seconds <= 0 ? runs >= 0 : std::chrono::steady_clock::now() < deadline)) {
        // Starts from a fresh seed each time, so mutations do not pile up.
        data = seeds[size_t(generator() % seeds.size())];
        Mutate(data, seeds, generator);
        run(data);
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "#%ld DONE execs: %ld, seconds: %.0f, execs/s: %.0f\n", executed, executed, took,
                 took > 0 ? double(executed) / took : 0.0);
    return 0;
}
