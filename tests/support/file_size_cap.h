#pragma once

#include <csignal>
#include <sys/resource.h>

namespace TestSupport {

// Files of this process grow no larger than the cap while it lives: a write past it fails.
struct FileSizeCap
{
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
    explicit FileSizeCap(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{Bytes, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

} // namespace TestSupport
