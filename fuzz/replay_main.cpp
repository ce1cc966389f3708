// The corpus replay: replay_main <target> <files or folders...>. Every file named, or found in
// a folder named, goes through the target's entry point once, in name order. A target whose
// corpus is missing or empty fails, so a corpus cannot quietly drop out of CI.

#include "replay_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const FuzzTargetEntry* target = nullptr;
    if (argc > 1)
        for (const FuzzTargetEntry& t : FuzzTargets())
            if (std::strcmp(t.name, argv[1]) == 0)
                target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <corpus files or folders...>\ntargets:", argv[0]);
        for (const FuzzTargetEntry& t : FuzzTargets())
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            for (const auto& e : fs::directory_iterator(arg))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files\n");
        return 1;
    }
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu inputs replayed\n", target->name, files.size());
    return 0;
}
