/*
 * Builds up to three candidate paths for a resource name, in a fixed order, and returns the first
 * that names an existing regular file.
 */
#include "IResourcePath.h"

#include <sys/stat.h>

#include "Platform/Paths.h"

namespace iplug {
namespace igraphics {
namespace {

constexpr const char* kBundleResources = "RZ.vst3/Contents/Resources/";
constexpr const char* kSharedResources = "/RZ/Resources/";

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string LocateResource(const char* name) {
    if (!name || !*name) return "";
    const std::string bundleFolder = platform::PluginContainingFolder();
    const std::string musicFolder = platform::UserMusicFolder();
    // An unknown folder yields an empty candidate, which IsRegularFile rejects; the bare name
    // resolves against the current working directory.
    const std::string candidates[] = {
        bundleFolder.empty() ? "" : bundleFolder + kBundleResources + name,
        musicFolder.empty() ? "" : musicFolder + kSharedResources + name,
        name,
    };
    for (const std::string& path : candidates)
        if (IsRegularFile(path)) return path;
    return "";
}

}  // namespace igraphics
}  // namespace iplug
