// Stands in for the video reader in tests of the limits it runs under: the
// file it is given says how to misbehave ("sleep", "spin", "flood", "eat",
// "huge-picture", "crash").
#include "video/VideoFrames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

void number(std::uint32_t n)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::fwrite(bytes, 1, 4, stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    std::string script;
    std::ifstream(argv[argc - 1]) >> script;
    if (script == "sleep")
        for (;;)
            ::pause();
    if (script == "spin") {
        volatile unsigned long long n = 0;
        for (;;)
            n = n + 1;
    }
    if (script == "flood")
        for (std::uint32_t i = 0;; ++i) {
            std::fputc(selvaro::videoframes::Step, stdout);
            number(i);
            std::fflush(stdout);
            ::usleep(10000);
        }
    if (script == "eat") {
        std::vector<char*> blocks;
        for (;;) {
            char* block = static_cast<char*>(std::malloc(64 << 20));
            if (block == nullptr)
                std::abort();
            // One byte a block: the address space runs out, not the machine's memory.
            block[0] = 1;
            blocks.push_back(block);
        }
    }
    if (script == "huge-picture") {
        std::fputc(selvaro::videoframes::Picture, stdout);
        number(30000);
        number(30000);
        number(0);
        number(30000u * 30000u * 3u);
        std::fflush(stdout);
        for (;;)
            std::fputc(0, stdout);
    }
    if (script == "crash")
        std::raise(SIGSEGV);
    return 3;
}
