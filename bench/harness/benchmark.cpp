#include "bench/harness/benchmark.h"

#include <algorithm>
#include <cstdio>

namespace orvel::bench {

bool report(const Comparison& comparison) {
    const auto& [name, measured, baseline, limit, unit] = comparison;
    const double ratio = measured / baseline;
    const bool met = ratio <= limit;
    std::printf("%s  %.2f %s  %.2f %s  %.2f  %.2f  %s\n", qPrintable(name), measured,
                qPrintable(unit), baseline, qPrintable(unit), ratio, limit, met ? "ok" : "MISS");
    std::fflush(stdout);
    return met;
}

Milliseconds timeOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

Milliseconds median(int rounds, const std::function<Milliseconds()>& measure) {
    std::vector<double> times(rounds);
    std::ranges::generate(times, [&measure] { return measure().count(); });
    return Milliseconds(median(std::move(times)));
}

} // namespace orvel::bench
