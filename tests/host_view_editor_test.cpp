// rz-editor against the built bundle agrees with what the plug-in offers a DAW: when createView
// answers no editor, the tool says so and fails; when it answers one, the tool renders it into a
// PNG of the editor's window size (at the display scale asked for).

#include <cairo.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host_bundle.h"
#include "pluginterfaces/gui/iplugview.h"
#include "xdisplay.h"

namespace {

using namespace Steinberg;

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// The tool's exit code and everything it printed.
ToolRun RunTool(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string("'") + RZ_EDITOR_TOOL + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class EditorTool : public BundleTest {};

TEST_F(EditorTool, AgreesWithWhatThePluginOffers) {
    rzhost::Plugin plugin;
    ASSERT_TRUE(plugin.create(*factory, 0).ok());
    ASSERT_EQ(plugin.initialize(host), kResultOk);
    IPtr<IPlugView> view = owned(plugin.controller()->createView(Vst::ViewType::kEditor));
    const bool hasEditor = view;
    ViewRect size;
    if (hasEditor) {
        ASSERT_EQ(view->getSize(&size), kResultOk);
    }
    view = nullptr;
    plugin.teardown();

    const std::string picture = ::testing::TempDir() + "rz-editor-test.png";
    std::remove(picture.c_str());
    const std::string arguments = "--bundle '" + std::string(RZ_TEST_BUNDLE) + "' --screenshot '" + picture + "'";
    if (!hasEditor) {
        const ToolRun run = RunTool(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find("the plug-in offers no editor"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(picture));
        return;
    }
    xdisplay::TestDisplay::Get();  // the tool opens its window on the test's display
    const ToolRun run = RunTool(arguments + " --scale 2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    cairo_surface_t* image = cairo_image_surface_create_from_png(picture.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 2 * size.getWidth());
    EXPECT_EQ(cairo_image_surface_get_height(image), 2 * size.getHeight());
    cairo_surface_destroy(image);
    std::remove(picture.c_str());
}

TEST(EditorToolOptions, RefusesWhatItCannotDo) {
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--scale 0", "--scale needs a number"}, {"--scale nan", "--scale needs a number"},
        {"--scale 9", "--scale needs a number"}, {"--bundle", "--bundle needs a value"},
        {"--frobnicate", "unknown option"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    const ToolRun missing = RunTool("--bundle /nonexistent/RZ.vst3");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("there is no plug-in bundle"), std::string::npos) << missing.output;
}

}  // namespace
