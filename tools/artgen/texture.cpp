/*
 * Writes textures straight into a Canvas's image surface. brushMetal shifts the brightness of
 * opaque pixels by streaky noise, and woodGrain overwrites a region with banded colour. Both flush
 * the surface before touching its bytes and mark it dirty afterwards, as Cairo requires for direct
 * pixel access. Both turn the layout rectangle into clipped device pixels with pixels, and both
 * take every random value from a Random seeded by the caller, so the same seed gives the same
 * pattern.
 */
#include "texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace artgen {
namespace {

// A small, fast generator whose sequence is the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    // Uniform in -1..1.
    double next() {
        // The state advances by a fixed step and is scrambled by shifts and multiplications. The
        // top 53 bits, 0 up to 2^53, divided by 2^52 fall in 0..2, and subtracting 1 gives -1..1.
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

private:
    uint64_t state;
};

// Smooth noise along one axis: random values every `period` pixels, eased in between.
class SmoothNoise {
public:
    SmoothNoise(Random& random, int length, double period) : step(period) {
        // Two knots past the last full period keep values[i + 1] in range up to position length.
        // For length 1001 and period 180 there are 8 knots, and position 1000 reads knots 5 and 6.
        const int knots = static_cast<int>(length / period) + 3;
        for (int i = 0; i < knots; ++i) values.push_back(random.next());
    }
    double at(double position) const {
        const double knot = position / step;
        const int i = static_cast<int>(std::floor(knot));
        const double t = knot - i;
        // The ease t²(3 − 2t) leaves each knot with zero slope; t 0.25 gives 0.15625.
        const double eased = t * t * (3.0 - 2.0 * t);
        return values[static_cast<size_t>(i)] +
               (values[static_cast<size_t>(i) + 1] - values[static_cast<size_t>(i)]) * eased;
    }

private:
    double step;
    std::vector<double> values;
};

uint8_t clampByte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0l, 255l)); }

struct PixelRegion {
    int x0, y0, x1, y1;
};

// Layout units are multiplied by the canvas's whole-number scale and clipped to 0 and the
// surface's size.
PixelRegion pixels(const Canvas& canvas, const layout::Rect& region) {
    const int s = canvas.scale();
    return {std::max(0, region.left * s), std::max(0, region.top * s), std::min(canvas.pixelWidth(), region.right * s),
            std::min(canvas.pixelHeight(), region.bottom * s)};
}

uint32_t* rowAt(Canvas& canvas, int y) {
    unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    return reinterpret_cast<uint32_t*>(data +
                                       static_cast<size_t>(y) * cairo_image_surface_get_stride(canvas.surface()));
}

}  // namespace

void brushMetal(Canvas& canvas, const layout::Rect& region, double depth, unsigned seed) {
    cairo_surface_flush(canvas.surface());
    const PixelRegion area = pixels(canvas, region);
    const int width = area.x1 - area.x0;
    Random random(seed);
    // Each row carries its own streaks: white noise averaged over a long horizontal window.
    const int window = 48 * canvas.scale();
    std::vector<double> noise(static_cast<size_t>(width + window));
    for (int y = area.y0; y < area.y1; ++y) {
        // The whole row of noise is drawn even where pixels are skipped, so which pixels are
        // opaque does not change the pattern elsewhere.
        for (double& n : noise) n = random.next();
        const double rowShade = random.next() * 0.35;
        double sum = 0.0;
        for (int i = 0; i < window; ++i) sum += noise[static_cast<size_t>(i)];
        uint32_t* row = rowAt(canvas, y);
        for (int x = 0; x < width; ++x) {
            // After the step for x, the sum covers noise[x + 1] to noise[x + window]. Dividing by
            // the square root of the window keeps the streaks' strength the same at every scale,
            // since the sum's spread grows with that root.
            sum += noise[static_cast<size_t>(x + window)] - noise[static_cast<size_t>(x)];
            const double streak =
                sum / std::sqrt(static_cast<double>(window)) * 0.45 + rowShade + noise[static_cast<size_t>(x)] * 0.25;
            // With depth 0.04, a streak of 0.5 adds about 5 to each channel.
            const double delta = streak * depth * 255.0;
            uint32_t& pixel = row[area.x0 + x];
            // Only fully opaque pixels change, because Cairo stores premultiplied colour and
            // shifting the channels of a translucent pixel could push them past its alpha.
            if ((pixel >> 24) != 0xff) continue;
            pixel = 0xff000000u | static_cast<uint32_t>(clampByte(((pixel >> 16) & 0xff) + delta)) << 16 |
                    static_cast<uint32_t>(clampByte(((pixel >> 8) & 0xff) + delta)) << 8 |
                    clampByte((pixel & 0xff) + delta);
        }
    }
    cairo_surface_mark_dirty(canvas.surface());
}

void woodGrain(Canvas& canvas, const layout::Rect& region, const Colour& dark, const Colour& light, unsigned seed) {
    cairo_surface_flush(canvas.surface());
    const PixelRegion area = pixels(canvas, region);
    const double s = canvas.scale();
    Random random(seed);
    // The grain runs down the cheek: rings whose position wanders slowly with height, with fine
    // fibres along them.
    const SmoothNoise wander(random, area.y1 + 1, 180.0 * s);
    const SmoothNoise slowWander(random, area.y1 + 1, 520.0 * s);
    std::vector<SmoothNoise> fibres;
    const int width = area.x1 - area.x0;
    for (int x = 0; x < width; ++x)
        fibres.emplace_back(random, area.y1 + 1, (6.0 + 10.0 * std::fabs(random.next())) * s);
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row = rowAt(canvas, y);
        const double shift = wander.at(y) * 9.0 * s + slowWander.at(y) * 22.0 * s;
        for (int x = 0; x < width; ++x) {
            const double ring = std::sin((x + shift) / (3.1 * s) + std::sin((x - shift) / (11.0 * s)) * 1.7);
            // The ring and fibre weights add up to 0.5, so figure already stays within 0..1 before
            // the clamp.
            const double figure = 0.5 + 0.32 * ring + 0.18 * fibres[static_cast<size_t>(x)].at(y);
            const Colour c = dark.mix(light, std::clamp(figure, 0.0, 1.0));
            row[area.x0 + x] = 0xff000000u | static_cast<uint32_t>(clampByte(c.r * 255.0)) << 16 |
                               static_cast<uint32_t>(clampByte(c.g * 255.0)) << 8 | clampByte(c.b * 255.0);
        }
    }
    cairo_surface_mark_dirty(canvas.surface());
}

}  // namespace artgen
