/*
 * Draws a text bar on stderr, rewritten in place with a carriage return. update draws nothing
 * during the first second and redraws only when the whole percentage changes, and finish blanks
 * the line.
 */
#include "render/progressbar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace rzrender {

namespace {
constexpr int kBarWidth = 40;
constexpr auto kQuietTime = std::chrono::seconds(1);
}  // namespace

ProgressBar::ProgressBar(std::int64_t total, bool enabled)
    : total(total), enabled(enabled && isatty(STDERR_FILENO)), started(Clock::now()) {}

void ProgressBar::update(std::int64_t done) {
    if (!enabled || total <= 0 || Clock::now() - started < kQuietTime) return;
    // Integer arithmetic: done 3 of total 8 gives 37%, and 37 * 40 / 100 = 14 filled columns.
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == lastPercent) return;
    lastPercent = percent;
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, ' ').c_str(), percent);
    std::fflush(stderr);
    drawn = true;
}

void ProgressBar::finish() {
    if (!drawn) return;
    std::fprintf(stderr, "\r%s\r", std::string(kBarWidth + 8, ' ').c_str());
    std::fflush(stderr);
    drawn = false;
}

}  // namespace rzrender
