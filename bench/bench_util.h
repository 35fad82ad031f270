#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

namespace bench {

inline long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

inline Stats stats(std::vector<double> values)
{
    Stats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

/// A resident-set figure of a process from /proc, in MB (VmRSS, RssAnon, RssFile, ...).
inline double procStatusMb(int pid, const std::string &field)
{
    std::ifstream in(pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

/// Prints one row of the benchmark table: figure, median, min, max, unit, goal, whether the
/// median meets it, and a remark (comparisons measured in the same run). Returns whether met.
inline bool row(const std::string &figure, const Stats &s, const char *unit, double goal,
                const std::string &remark, int runs)
{
    const char *fmt = s.median >= 100 ? "%.0f" : s.median >= 10 ? "%.1f" : "%.2f";
    auto num = [fmt](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, fmt, v);
        return std::string(buf);
    };
    std::printf("| %s | %s | %s | %s | %s | <= %g | %s | %d | %s |\n", figure.c_str(),
                num(s.median).c_str(), num(s.min).c_str(), num(s.max).c_str(), unit, goal,
                s.median <= goal ? "yes" : "NO", runs, remark.c_str());
    std::fflush(stdout);
    return s.median <= goal;
}

inline std::string fmt(const char *format, double v)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace bench
