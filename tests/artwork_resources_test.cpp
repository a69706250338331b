// The editor's pictures and font as the build leaves them in the bundle's resources.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imagefile.h"
#include "rz.layout.h"

using layout::Bitmap;
using layout::BitmapInfo;

namespace {

namespace fs = std::filesystem;

// Folder of the bundle's resources; every picture, font and licence below is found in it through
// pathOf, and the generator's output is compared against it.
const std::string kResources = RZ_TEST_RESOURCES;

std::string pathOf(const char* file) { return kResources + "/" + file; }

struct Pixel {
    double r, g, b, a;  // 0..255, colour not premultiplied
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    // What the eye gets from this pixel over a black panel.
    double light() const { return luminance() * a / 255.0; }
};

// Frame `frame` (from 0) of a picture strip, read pixel by pixel.
class Frame {
public:
    // The strip is split into equal bands stacked top to bottom: a 640-row strip of 10 frames
    // gives 64 rows per frame, and frame 3 starts at row 192. The surface is only pointed to, so
    // it must outlive the Frame.
    Frame(cairo_surface_t* strip, int frames, int frame)
        : surface(strip),
          width(cairo_image_surface_get_width(strip)),
          height(cairo_image_surface_get_height(strip) / frames),
          top(frame * height) {}

    // Each pixel is one native 32-bit word, with alpha in the top byte for ARGB32; other formats
    // count as opaque. Cairo stores colour premultiplied, so each channel is scaled back by 255 /
    // alpha: the word 0x80400000 gives alpha 128 and red 64 * 255 / 128 = 127.5. A fully
    // transparent pixel reads as black.
    Pixel at(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface) +
                                   static_cast<size_t>(top + y) * cairo_image_surface_get_stride(surface);
        const uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
        const double a = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ? (word >> 24) : 255.0;
        const auto channel = [&](int shift) { return a > 0 ? ((word >> shift) & 0xff) * 255.0 / a : 0.0; };
        return {channel(16), channel(8), channel(0), a};
    }

    // The share of the frame that is at least `step` brighter (luminance over black) than in `other`.
    double shareBrighterThan(const Frame& other, double step) const {
        // Pixels are paired by position, so `other` must have the same size. The share is the
        // count over every pixel of this frame.
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y).light() >= other.at(x, y).light() + step) ++count;
        return static_cast<double>(count) / (width * height);
    }

    bool sameAs(const Frame& other) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = at(x, y), q = other.at(x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
            }
        return true;
    }

    // Direction of the white pointer, in degrees clockwise from straight up, from the centroid of
    // the near-white opaque pixels around the centre. NaN when there are none.
    double pointerAngle() const {
        // Offsets run from the frame centre to each pixel's centre, and y grows downwards, so
        // atan2(x, -y) gives 0 straight up and +90 to the right: a centroid at (+10, +10), below
        // and to the right, gives 135 degrees.
        double sx = 0.0, sy = 0.0, n = 0.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = at(x, y);
                // Only pixels whose alpha and every colour channel are at least 200 count as the
                // pointer.
                if (p.a < 200 || std::min({p.r, p.g, p.b}) < 200) continue;
                sx += x + 0.5 - width / 2.0;
                sy += y + 0.5 - height / 2.0;
                ++n;
            }
        if (n == 0) return std::nan("");
        return std::atan2(sx / n, -sy / n) * 180.0 / M_PI;
    }

private:
    cairo_surface_t* surface;
    int width;
    int height;
    int top;
};

// A file that cannot be opened reads as empty, so the comparisons below fail instead of throwing.
std::vector<char> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 1x strip is `frames` pictures of width x height stacked vertically, and the 2x file doubles
// both sides: width 30, height 30 and 3 frames give 30 x 90 and 60 x 180.
TEST(ArtworkResources, EveryPictureIsThereAtOneAndTwiceTheSize) {
    for (const BitmapInfo& b : layout::kBitmaps) {
        SCOPED_TRACE(b.file);
        const artgen::Surface normal = artgen::readPicture(pathOf(b.file));
        const artgen::Surface high = artgen::readPicture(pathOf(b.file2x));
        // ASSERT ends the whole test, so one missing picture hides the checks on the pictures
        // listed after it.
        ASSERT_TRUE(normal) << "missing or not decodable";
        ASSERT_TRUE(high) << b.file2x << " missing or not decodable";
        const int w = cairo_image_surface_get_width(normal.get()), h = cairo_image_surface_get_height(normal.get());
        EXPECT_EQ(h % b.frames, 0);
        EXPECT_EQ(w, b.width);
        EXPECT_EQ(h, b.height * b.frames);
        EXPECT_EQ(cairo_image_surface_get_width(high.get()), 2 * w);
        EXPECT_EQ(cairo_image_surface_get_height(high.get()), 2 * h);
    }
}

TEST(ArtworkResources, KnobPointerTurnsClockwiseFromFrameToFrame) {
    for (const Bitmap knob : {Bitmap::Knob, Bitmap::KnobSmall}) {
        const BitmapInfo& b = layout::bitmapInfo(knob);
        for (const char* file : {b.file, b.file2x}) {
            SCOPED_TRACE(file);
            const artgen::Surface strip = artgen::readPicture(pathOf(file));
            ASSERT_TRUE(strip);
            std::vector<double> angles;
            for (int f = 0; f < b.frames; ++f) angles.push_back(Frame(strip.get(), b.frames, f).pointerAngle());
            // The pointer sweeps 270 degrees: from down-left at the minimum through straight up at
            // the middle to down-right at the maximum.
            EXPECT_NEAR(angles.front(), -135.0, 4.0);
            // For an odd frame count this is the middle frame: 101 frames evenly spread over 270
            // degrees put frame 50 at -135 + 50 * 2.7 = 0.
            EXPECT_NEAR(angles[angles.size() / 2], 0.0, 4.0);
            EXPECT_NEAR(angles.back(), 135.0, 4.0);
            // A frame without a pointer gives NaN, and every comparison with NaN fails.
            for (size_t f = 1; f < angles.size(); ++f)
                EXPECT_GT(angles[f], angles[f - 1] + 1.0) << "frame " << f + 1 << " does not turn further";
        }
    }
}

TEST(ArtworkResources, SwitchesLightUpWhenOnAndButtonsShowTheirPress) {
    // The index is cast to Bitmap below, so kBitmaps must list the pictures in that enum's order.
    for (int i = 0; i < layout::kNumBitmaps; ++i) {
        const BitmapInfo& b = layout::kBitmaps[static_cast<size_t>(i)];
        if (b.frames != 2) continue;
        SCOPED_TRACE(b.file);
        const artgen::Surface strip = artgen::readPicture(pathOf(b.file));
        ASSERT_TRUE(strip);
        const Frame first(strip.get(), 2, 0), second(strip.get(), 2, 1);
        EXPECT_FALSE(first.sameAs(second));
        const Bitmap bitmap = static_cast<Bitmap>(i);
        // These four only have to change between frames; they skip the brightness checks.
        const bool pressOnly = bitmap == Bitmap::Prev || bitmap == Bitmap::Next || bitmap == Bitmap::ButtonPaleOff ||
                               bitmap == Bitmap::ButtonPaleOn;
        if (!pressOnly) {
            // Something lights up: a lamp at least, and what lights up outweighs what darkens.
            constexpr double kNoticeable = 60.0;
            // On a 40 x 40 frame a share above 0.005 means more than 8 of 1600 pixels gain at
            // least 60 of light.
            const double lit = second.shareBrighterThan(first, kNoticeable);
            EXPECT_GT(lit, 0.005) << "the on frame is not lit";
            EXPECT_GT(lit, first.shareBrighterThan(second, kNoticeable)) << "the on frame is darker";
        }
    }
    // A kick button's two pictures tell the parameter's state apart at rest.
    const artgen::Surface off = artgen::readPicture(pathOf("button_pale_off.png"));
    const artgen::Surface on = artgen::readPicture(pathOf("button_pale_on.png"));
    ASSERT_TRUE(off && on);
    EXPECT_FALSE(Frame(off.get(), 2, 0).sameAs(Frame(on.get(), 2, 0)));
}

TEST(ArtworkResources, FontAndItsLicenceShipWithThePictures) {
    const std::vector<char> font = bytesOf(pathOf(layout::kFontFile));
    EXPECT_EQ(font, bytesOf(RZ_FONT_SOURCE));
    // Guards the four-byte slice below; 00 01 00 00 is the TrueType sfnt version tag.
    ASSERT_GE(font.size(), 4u);
    EXPECT_EQ(std::string(font.begin(), font.begin() + 4), std::string("\0\1\0\0", 4)) << "not a TrueType font";
    for (const char* licence : {"Roboto-LICENSE.txt", "Roboto-COPYRIGHT.txt"}) {
        const std::vector<char> text = bytesOf(pathOf(licence));
        EXPECT_NE(std::string(text.begin(), text.end()).find("Apache"), std::string::npos) << licence;
    }
}

// Runs the generator; its exit status.
int runGenerator(const std::string& arguments) {
    // The generator path is quoted so spaces survive the shell; its error output is discarded.
    const std::string command = std::string("\"") + RZ_ARTGEN + "\" " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A run ended by a signal gives -1, which matches none of the expected statuses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArtworkResources, GeneratorWritesTheSameBytesEveryTime) {
    const fs::path folder = fs::temp_directory_path() / ("rz-artwork-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_EQ(runGenerator(std::string("--font \"") + RZ_FONT_SOURCE + "\" --out \"" + folder.string() + "\""), 0);
    for (const BitmapInfo& b : layout::kBitmaps)
        for (const char* file : {b.file, b.file2x}) EXPECT_EQ(bytesOf(folder / file), bytesOf(pathOf(file))) << file;
    fs::remove_all(folder);
}

TEST(ArtworkResources, GeneratorFailsClearlyWithoutItsFontOrFolder) {
    const fs::path folder = fs::temp_directory_path() / ("rz-artwork-bad-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Case {
        std::string arguments;
        int status;
    };
    // An unusable font or output folder must exit with 1, a missing --out or --font with 2.
    const Case cases[] = {
        {"--font /nonexistent/font.ttf --out \"" + folder.string() + "\"", 1},
        {std::string("--font \"") + RZ_FONT_SOURCE + "\" --out /nonexistent/folder", 1},
        {std::string("--font \"") + RZ_FONT_SOURCE + "\"", 2},
        {"--out \"" + folder.string() + "\"", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(runGenerator(c.arguments), c.status) << c.arguments;
    // Checked once after all four runs: none may leave a file in the folder.
    EXPECT_TRUE(fs::is_empty(folder)) << "a failed run leaves nothing behind";
    fs::remove_all(folder);
}

}  // namespace
