#pragma once
// A progress bar on stderr, shown only on a terminal and only once a render has taken more than a
// second, so that short renders stay quiet.

#include <chrono>
#include <cstdint>

namespace rzrender {

class ProgressBar {
public:
    // `enabled` false keeps the bar hidden whatever happens.
    ProgressBar(std::int64_t total, bool enabled);

    void update(std::int64_t done);
    // Clears the bar's line if it was drawn.
    void finish();

private:
    using Clock = std::chrono::steady_clock;

    std::int64_t total;
    bool enabled;
    bool drawn = false;
    int lastPercent = -1;
    Clock::time_point started;
};

}  // namespace rzrender
