// Pictures, fonts and Cairo drawing read back pixel by pixel: frames, resolution variants, the
// resource folders, missing and damaged files, text, triangles, clipping and offscreen rendering.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "IBitmapCache.h"
#include "IControls.h"
#include "windowless_graphics.h"

using namespace rztest;

namespace {

// Tests that need a real font first check that this file can be read, and skip or expect failure
// when it cannot.
const char* const kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// Opaque colours in the 0xAARRGGBB form PixelAt reads back; kBlack is what the tests find where
// nothing was painted.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00;

// A PNG of width x (frames x frameHeight), each frame one solid colour.
void WriteFramesPNG(const std::string& path, int width, int frameHeight, std::vector<uint32_t> colors) {
    // One frame per colour, stacked downwards: frame f fills rows f * frameHeight up to the next
    // frame, so the surface is frameHeight * frames high.
    const int frames = static_cast<int>(colors.size());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, frameHeight * frames);
    cairo_t* cr = cairo_create(s);
    for (int f = 0; f < frames; ++f) {
        const uint32_t c = colors[f];
        // Alpha is dropped: the colour's red, green and blue bytes become Cairo's 0..1 components.
        cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
        cairo_rectangle(cr, 0, f * frameHeight, width, frameHeight);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // ASSERT in a void helper ends only this helper on failure; the calling test goes on.
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

// A solid-colour baseline JPEG.
void WriteJPEG(const std::string& path, int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager is installed before jpeg_create_compress, which needs it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space is set first; quality 100 keeps
    // the solid colour within the tests' tolerance of 3.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One solid row of width RGB triples is reused for every scanline.
    std::vector<unsigned char> row(width * 3);
    for (int x = 0; x < width; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    // next_scanline advances by one per written row until all height rows are out.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// The temporary stream is flushed and closed at the end of the statement.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Reads at most bytes from the start; a missing or shorter file gives a shorter string, so size 4
// means the file exists and could be read.
std::string FileHead(const std::string& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(&head[0], static_cast<std::streamsize>(bytes));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// Draws whatever the test asks, clipped to its rectangle like every control.
class Painter : public IControl {
public:
    Painter(const IRECT& r, std::function<void(IGraphics&, const IRECT&)> paint)
        : IControl(r), mPaint(std::move(paint)) {}
    // The painter is handed the control's rectangle; anything drawn outside it is cut off, as
    // TrianglesAndRectanglesFillAndStayInsideTheirControl checks.
    void Draw(IGraphics& g) override { mPaint(g, GetRECT()); }

private:
    std::function<void(IGraphics&, const IRECT&)> mPaint;
};

class GraphicsDrawing : public ::testing::Test {
protected:
    // Runs once for the suite: creates a fresh folder under /tmp and writes every picture and
    // broken file the tests load.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/rz-graphics-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable array.
        sFolder = mkdtemp(pattern);
        // frames.png has an @2x variant with other colours, single.png the same frames and none;
        // back.jpg has a variant too.
        WriteFramesPNG(sFolder + "/frames.png", 4, 4, {kRed, kBlue});
        WriteFramesPNG(sFolder + "/frames@2x.png", 8, 8, {kGreen, kYellow});
        WriteFramesPNG(sFolder + "/single.png", 4, 4, {kRed, kBlue});
        WriteJPEG(sFolder + "/back.jpg", 6, 6, 200, 100, 50);
        WriteJPEG(sFolder + "/back@2x.jpg", 12, 12, 40, 80, 160);
        // Files named like pictures or a font whose contents are not a valid one.
        WriteBytes(sFolder + "/damaged.png", "\x89PNG\r\n\x1a\nthis is not a picture");
        WriteBytes(sFolder + "/damaged.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "truncated");
        WriteBytes(sFolder + "/noise.png", "GIF89a");
        WriteBytes(sFolder + "/damaged.ttf", "not a font at all");
    }

    // One parameter and a 20 x 20 design, small enough to read pixels by coordinate.
    GraphicsDrawing() : delegate(1), ui(delegate, 20, 20) {}
    ~GraphicsDrawing() override {
        if (surface) cairo_surface_destroy(surface);
    }

    static std::string Path(const char* name) { return sFolder + "/" + name; }

    IControl* Paint(const IRECT& r, std::function<void(IGraphics&, const IRECT&)> paint) {
        return ui.AttachControl(new Painter(r, std::move(paint)));
    }

    // Renders the editor offscreen and keeps the picture for Pixel().
    void Render() {
        // The previous picture is freed before a new one replaces it; the destructor frees the
        // last.
        if (surface) cairo_surface_destroy(surface);
        surface = ui.RenderOffscreen();
        ASSERT_NE(surface, nullptr);
    }
    // Reads from the picture of the latest Render, so Render must come first.
    uint32_t Pixel(int x, int y) { return PixelAt(surface, x, y); }

    // Set once in SetUpTestSuite and shared by every test of the suite.
    static std::string sFolder;
    RecordingDelegate delegate;
    WindowlessGraphics ui;
    cairo_surface_t* surface = nullptr;
};

std::string GraphicsDrawing::sFolder;

TEST_F(GraphicsDrawing, BitmapFramesAreDrawnCentredAndLimitedToTheFrames) {
    // Two frames: the 4 x 8 picture splits into 4-unit frames.
    const IBitmap bitmap = ui.LoadBitmap(Path("single.png").c_str(), 2);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.W(), 4.f);
    EXPECT_EQ(bitmap.H(), 8.f);
    EXPECT_EQ(bitmap.FrameHeight(), 4.f);
    struct Case {
        int frame;
        uint32_t color;
    } const kCases[] = {{1, kRed}, {2, kBlue}, {0, kRed}, {-3, kRed}, {3, kBlue}, {99, kBlue}};
    // Frames count from 1: 1 is red, 2 blue, and numbers below 1 or above 2 clamp to the nearest
    // frame.
    for (const Case& c : kCases) {
        IControl* control =
            Paint(IRECT(0, 0, 10, 10), [&](IGraphics& g, const IRECT& r) { g.DrawBitmap(bitmap, r, c.frame); });
        Render();
        EXPECT_EQ(Pixel(5, 5), c.color) << c.frame;
        EXPECT_EQ(Pixel(3, 3), c.color) << c.frame;
        EXPECT_EQ(Pixel(6, 6), c.color) << c.frame;
        EXPECT_EQ(Pixel(2, 5), kBlack) << c.frame;  // centred: 3 units of margin each side
        EXPECT_EQ(Pixel(7, 5), kBlack) << c.frame;
        // Hiding the case's control leaves only the next one to show.
        control->Hide(true);
    }
}

TEST_F(GraphicsDrawing, BitmapControlsShowTheFrameForTheirValue) {
    auto* control = static_cast<IBitmapControl*>(
        ui.AttachControl(new IBitmapControl(2, 3, ui.LoadBitmap(Path("single.png").c_str(), 2))));
    // The control takes one frame's size from the picture, 4 x 4 at (2, 3).
    EXPECT_EQ(control->GetRECT(), IRECT(2, 3, 6, 7));
    // Values below 0.5 show the first frame and 0.5 the second.
    for (auto [value, color] : {std::make_pair(0.0, kRed), std::make_pair(0.49, kRed), std::make_pair(0.5, kBlue)}) {
        control->SetValueFromDelegate(value);
        Render();
        EXPECT_EQ(Pixel(3, 4), color) << value;
    }
}

TEST_F(GraphicsDrawing, DoubleResolutionPictureFromOneAndAHalf) {
    const IBitmap withVariant = ui.LoadBitmap(Path("frames.png").c_str(), 2);
    const IBitmap without = ui.LoadBitmap(Path("single.png").c_str(), 2);
    EXPECT_EQ(withVariant.W(), 4.f);  // the design size comes from the normal picture
    // Frame 2 is blue in the normal picture and yellow in the variant.
    Paint(IRECT(0, 0, 4, 4), [&](IGraphics& g, const IRECT& r) { g.DrawBitmap(withVariant, r, 2); });
    Paint(IRECT(4, 0, 8, 4), [&](IGraphics& g, const IRECT& r) { g.DrawBitmap(without, r, 2); });
    struct Case {
        float drawScale, screenScale;
        uint32_t color;
    } const kCases[] = {{1.f, 1.f, kBlue},    {1.49f, 1.f, kBlue},   {1.5f, 1.f, kYellow}, {2.f, 1.f, kYellow},
                        {1.f, 1.5f, kYellow}, {0.75f, 2.f, kYellow}, {0.5f, 2.f, kBlue}};
    ui.SetScaleConstraints(0.25f, 4.f);
    // The variant is used from a total scale of 1.5 up, whether draw or screen scale supplies it:
    // 1.49 x 1 shows blue, 1 x 1.5 and 0.75 x 2 yellow, 0.5 x 2 blue.
    for (const Case& c : kCases) {
        ui.Resize(20, 20, c.drawScale);
        ui.SetScreenScale(c.screenScale);
        Render();
        const float s = ui.GetTotalScale();
        // (2, 2) in design units, the middle of the first control, becomes 2 * s in pixels.
        EXPECT_EQ(Pixel(static_cast<int>(2 * s), static_cast<int>(2 * s)), c.color)
            << c.drawScale << " x " << c.screenScale;
        // Without a variant, the normal picture is scaled up.
        EXPECT_EQ(Pixel(static_cast<int>(6 * s), static_cast<int>(2 * s)), kBlue)
            << c.drawScale << " x " << c.screenScale;
    }
}

TEST_F(GraphicsDrawing, JpegPicturesDecodeWithTheirVariant) {
    const IBitmap back = ui.LoadBitmap(Path("back.jpg").c_str());
    ASSERT_TRUE(back.IsValid());
    // The design width, 6, is the normal picture's.
    EXPECT_EQ(back.W(), 6.f);
    ui.AttachControl(new IBitmapControl(0, 0, back));
    struct Case {
        float scale;
        int r, g, b;
    } const kCases[] = {{1.f, 200, 100, 50}, {2.f, 40, 80, 160}};
    // At scale 2 the @2x picture's colour shows; JPEG rounding is allowed 3 per channel.
    for (const Case& c : kCases) {
        ui.Resize(20, 20, c.scale);
        Render();
        const uint32_t p = Pixel(3, 3);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 255), c.r, 3) << c.scale;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 255), c.g, 3) << c.scale;
        EXPECT_NEAR(static_cast<int>(p & 255), c.b, 3) << c.scale;
    }
}

TEST_F(GraphicsDrawing, MissingOrDamagedPicturesAndFontsDrawNothingAndHarmNothing) {
    // A missing file, a broken header, an empty name and a font file all give an invalid picture
    // of width 0.
    for (const char* name : {"missing.png", "damaged.png", "damaged.jpg", "noise.png", "", "damaged.ttf"}) {
        const IBitmap bitmap = ui.LoadBitmap(Path(name).c_str(), 2);
        EXPECT_FALSE(bitmap.IsValid()) << name;
        EXPECT_EQ(bitmap.W(), 0.f) << name;
    }
    EXPECT_FALSE(ui.LoadBitmap(nullptr).IsValid());
    // Font loading fails alike for a broken file, a missing one and a picture.
    EXPECT_FALSE(ui.LoadFont("Broken", Path("damaged.ttf").c_str()));
    EXPECT_FALSE(ui.LoadFont("Missing", Path("missing.ttf").c_str()));
    EXPECT_FALSE(ui.LoadFont("Broken", Path("frames.png").c_str()));

    const IBitmap missing = ui.LoadBitmap(Path("missing.png").c_str(), 2);
    auto* control = ui.AttachControl(new IBitmapControl(0, 0, missing));
    // A missing picture lends the control no size, so it is given one.
    control->SetRECT(IRECT(0, 0, 10, 10));
    Paint(IRECT(0, 0, 10, 10), [&](IGraphics& g, const IRECT& r) {
        g.DrawBitmap(missing, r, 1);
        g.DrawText(IText(8.f, COLOR_WHITE, "Broken"), "text", r);
        g.FillTriangle(COLOR_WHITE, r.L, r.B, r.R, r.T, r.R, r.B);  // still drawn after the failures
    });
    Render();
    // The failed picture and text leave (2, 2) black; (8, 8) lies in the triangle's lower-right
    // half and is white.
    EXPECT_EQ(Pixel(2, 2), kBlack);
    EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFF);
}

TEST_F(GraphicsDrawing, PicturesAreSharedThroughTheProcess) {
    RecordingDelegate otherDelegate(1);
    WindowlessGraphics other(otherDelegate, 20, 20);
    const IBitmap first = ui.LoadBitmap(Path("frames.png").c_str(), 2);
    const IBitmap second = other.LoadBitmap(Path("frames.png").c_str(), 2);
    // Both contexts get the same stored picture for each scale, and the normal and @2x pictures
    // are distinct.
    EXPECT_EQ(first.GetAPIBitmap(1.f), second.GetAPIBitmap(1.f));
    EXPECT_EQ(first.GetAPIBitmap(2.f), second.GetAPIBitmap(2.f));
    EXPECT_NE(first.GetAPIBitmap(1.f), first.GetAPIBitmap(2.f));

    // Before the library is unloaded the store lets go; a picture still held stays whole.
    IBitmapCache::Clear();
    // After Clear a load makes a new picture, while the one first still holds keeps its size.
    const IBitmap afterClear = ui.LoadBitmap(Path("frames.png").c_str(), 2);
    EXPECT_NE(afterClear.GetAPIBitmap(1.f), first.GetAPIBitmap(1.f));
    EXPECT_EQ(afterClear.GetAPIBitmap(1.f)->W(), first.GetAPIBitmap(1.f)->W());
}

TEST_F(GraphicsDrawing, EditorsOnSeveralThreadsShareOnePictureAndFont) {
    WriteFramesPNG(Path("race.png"), 4, 4, {kRed});
    // haveFont is read once; without the font every thread must report failure.
    const bool haveFont = FileHead(kRoboto, 4).size() == 4;
    constexpr int kThreads = 4;
    const APIBitmap* pictures[kThreads] = {};
    bool fonts[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            RecordingDelegate d(1);
            WindowlessGraphics g(d, 10, 10);
            pictures[t] = g.LoadBitmap(Path("race.png").c_str()).GetAPIBitmap(1.f);
            fonts[t] = haveFont && g.LoadFont("Roboto-Regular.ttf", kRoboto);
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_NE(pictures[t], nullptr);
        // All threads end up with one shared picture.
        EXPECT_EQ(pictures[t], pictures[0]);
        EXPECT_EQ(fonts[t], haveFont);
    }
}

TEST_F(GraphicsDrawing, SharedResourcesFolderComesBeforeTheNameAsAPath) {
    const std::string home = Path("home");
    const std::string shared = home + "/Music/RZ/Resources";
    // Builds home/Music/RZ/Resources and an empty config folder inside the test folder.
    for (const std::string& dir : {home, home + "/Music", home + "/Music/RZ", shared, Path("config")})
        mkdir(dir.c_str(), 0755);
    WriteFramesPNG(shared + "/lamp.png", 2, 2, {kGreen});
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    // The lookup runs with HOME and XDG_CONFIG_HOME pointing into the test folder, and both are
    // reset before any assertion can end the test.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    // A bare name is found in the shared resources folder under HOME.
    const IBitmap lamp = ui.LoadBitmap("lamp.png");
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(lamp.IsValid());
    EXPECT_EQ(lamp.W(), 2.f);
    EXPECT_FALSE(ui.LoadBitmap("lamp.png").IsValid());  // nowhere else to be found
}

TEST_F(GraphicsDrawing, TextIsAlignedInItsRectangleAndInvalidUTF8IsSafe) {
    // Skipped when the Roboto file cannot be read.
    if (FileHead(kRoboto, 4).size() != 4) GTEST_SKIP() << "fonts-roboto-unhinted is not installed";
    ASSERT_TRUE(ui.LoadFont("Roboto-Regular.ttf", kRoboto));
    ui.Resize(200, 40, 1.f);
    // The white pixels' horizontal middle for one alignment.
    auto centreOfInk = [&](EAlign align, EVAlign valign, const char* str, bool vertical) {
        // Each call adds a full-size text control, renders, then hides it so the next call sees
        // only its own text. Ink is any pixel whose green channel exceeds 128; the mean x or y of
        // those pixels is returned, or -1 when nothing was drawn.
        ui.AttachControl(new ITextControl(IRECT(0, 0, 200, 40), str,
                                          IText(20.f, COLOR_WHITE, "Roboto-Regular.ttf", align, valign)))
            ->SetDisabled(false);
        Render();
        ui.GetControl(ui.NControls() - 1)->Hide(true);
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (((Pixel(x, y) >> 8) & 255) > 128) sum += vertical ? y : x, ++count;
        return count ? sum / count : -1.0;
    };
    // Near, centre and far alignment put the ink left of 30, about 100, and right of 170 across
    // the 200 width.
    const double near = centreOfInk(EAlign::Near, EVAlign::Middle, "RZ", false);
    const double centre = centreOfInk(EAlign::Center, EVAlign::Middle, "RZ", false);
    const double far = centreOfInk(EAlign::Far, EVAlign::Middle, "RZ", false);
    ASSERT_GT(near, 0.0);
    EXPECT_LT(near, 30.0);
    EXPECT_NEAR(centre, 100.0, 5.0);
    EXPECT_GT(far, 170.0);
    // Top and bottom must sit over 5 units either side of the middle, which is about 20 in the 40
    // height.
    const double top = centreOfInk(EAlign::Center, EVAlign::Top, "RZ", true);
    const double middle = centreOfInk(EAlign::Center, EVAlign::Middle, "RZ", true);
    const double bottom = centreOfInk(EAlign::Center, EVAlign::Bottom, "RZ", true);
    EXPECT_LT(top, middle - 5.0);
    EXPECT_NEAR(middle, 20.0, 3.0);
    EXPECT_GT(bottom, middle + 5.0);
    // Bytes that are not UTF-8 draw as replacement marks and leave the context working.
    EXPECT_GT(centreOfInk(EAlign::Center, EVAlign::Middle, "a\xFF\xC3", false), 0.0);
    // A normal string after the broken one still draws.
    EXPECT_GT(centreOfInk(EAlign::Center, EVAlign::Middle, "after", false), 0.0);
}

TEST_F(GraphicsDrawing, TrianglesAndRectanglesFillAndStayInsideTheirControl) {
    ui.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 20, 20), 12));  // (9, 9, 19, 19)
    // A control that tries to paint the whole window only shows inside its own rectangle.
    Paint(IRECT(2, 2, 6, 6), [](IGraphics& g, const IRECT&) { g.FillRect(COLOR_WHITE, IRECT(0, 0, 20, 20)); });
    Render();
    // Only the Painter's own 2..6 square turns white; (1, 1) and (7, 3) outside stay black.
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFF);
    EXPECT_EQ(Pixel(1, 1), kBlack);
    EXPECT_EQ(Pixel(7, 3), kBlack);
    // The corner triangle: lower-right half of its square filled, upper-left half not.
    EXPECT_NE(Pixel(17, 17), kBlack);
    EXPECT_EQ(Pixel(10, 10), kBlack);
    // (17, 11) and (11, 17) match (17, 17), so they are filled too.
    EXPECT_EQ(Pixel(17, 11), Pixel(17, 17));
    EXPECT_EQ(Pixel(11, 17), Pixel(17, 17));
}

TEST_F(GraphicsDrawing, OffscreenRenderingWritesAPngOfWindowSize) {
    ui.SetScaleConstraints(0.25f, 2.f);
    ui.AttachControl(new IBitmapControl(0, 0, ui.LoadBitmap(Path("back.jpg").c_str())));
    // The red channel of the picture drawn: the double-resolution one at 2.
    for (auto [scale, red] : {std::make_pair(0.5f, 200), std::make_pair(1.f, 200), std::make_pair(2.f, 40)}) {
        // WritePNG writes the window size, 20 x 10 times the scale, and picks the picture as
        // drawing does: the normal JPEG's red 200 at 0.5 and 1, the @2x's 40 at 2.
        ui.Resize(20, 10, scale);
        const std::string out = Path("shot.png");
        ASSERT_TRUE(ui.WritePNG(out.c_str()));
        cairo_surface_t* shot = cairo_image_surface_create_from_png(out.c_str());
        ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(shot), static_cast<int>(20 * scale));
        EXPECT_EQ(cairo_image_surface_get_height(shot), static_cast<int>(10 * scale));
        EXPECT_NEAR(static_cast<int>((PixelAt(shot, 1, 1) >> 16) & 255), red, 3) << scale;
        cairo_surface_destroy(shot);
    }
    // A missing folder and an empty path both make WritePNG fail.
    EXPECT_FALSE(ui.WritePNG(Path("no/such/folder/shot.png").c_str()));
    EXPECT_FALSE(ui.WritePNG(""));
}

}  // namespace
