/*
 * Finds the folder that holds the plug-in bundle and the user's music folder. The bundle is
 * located from the path of the loaded module, which dladdr reports. The music folder comes from
 * XDG_MUSIC_DIR in the user-dirs file, falling back to $HOME/Music.
 */
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

#include "Platform/Paths.h"

namespace iplug {
namespace platform {
namespace {

constexpr const char* kBundleSuffix = ".vst3";

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "/x/y.so" gives "/x"; a path without a slash gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of XDG_MUSIC_DIR in a user-dirs.dirs file: XDG_MUSIC_DIR="$HOME/Music".
std::string MusicDirFromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_MUSIC_DIR=";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Leading spaces and tabs are skipped, and the first line that starts with the key and
        // yields an absolute path wins.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Music" becomes /home/u/Music.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return "";
}

}  // namespace

std::string BundleFolderOfModule(const std::string& modulePath) {
    // module: <bundle>/Contents/<architecture>/<name>.so
    const std::string bundle = ParentFolder(ParentFolder(ParentFolder(modulePath)));
    const size_t suffixLength = std::string(kBundleSuffix).size();
    // "/usr/lib/vst3/S.vst3/Contents/x86_64-linux/S.so" gives "/usr/lib/vst3/S.vst3"; any folder
    // not ending in ".vst3" gives "".
    if (bundle.size() <= suffixLength || bundle.compare(bundle.size() - suffixLength, suffixLength, kBundleSuffix) != 0)
        return "";
    return bundle;
}

std::string PluginContainingFolder() {
    Dl_info info{};
    // The address of a function in this module makes dladdr report this module's own file.
    if (!dladdr(reinterpret_cast<const void*>(&PluginContainingFolder), &info) || !info.dli_fname) return "";
    const std::string bundle = BundleFolderOfModule(info.dli_fname);
    return bundle.empty() ? "" : ParentFolder(bundle) + "/";
}

std::string UserMusicFolder() {
    const std::string home = EnvOrEmpty("HOME");
    std::string configHome = EnvOrEmpty("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME defaults to $HOME/.config when unset.
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    if (!configHome.empty()) {
        const std::string music = MusicDirFromUserDirs(configHome + "/user-dirs.dirs", home);
        if (!music.empty()) return music;
    }
    return home.empty() ? "" : home + "/Music";
}

}  // namespace platform
}  // namespace iplug
