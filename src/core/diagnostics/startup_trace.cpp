#include "diagnostics/startup_trace.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace gradix {

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// 0 when tracing is off; otherwise the origin of the times printed.
long long Origin()
{
    static const long long origin = [] {
        const char *value = std::getenv("GRADIX_STARTUP_TRACE");
        if (!value || !*value)
            return 0LL;
        const long long given = std::strtoll(value, nullptr, 10);
        return given > 0 ? given : NowNs();
    }();
    return origin;
}

} // namespace

void StartupMark(const char *what)
{
    const long long origin = Origin();
    if (origin == 0)
        return;
    std::fprintf(stderr, "startup %8.2f ms  %s\n", double(NowNs() - origin) / 1e6, what);
}

} // namespace gradix
