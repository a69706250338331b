#pragma once
// Where the plug-in and the user's files are. On Linux the bundle is found from the loaded module
// itself, and the Music folder from the XDG user directories.

#include <string>

namespace iplug {
namespace platform {

// The folder that contains the plug-in bundle (".../RZ.vst3" lies inside it), with a trailing
// "/"; empty when this code was not loaded from a bundle.
std::string PluginContainingFolder();

// The bundle folder of a module path such as ".../RZ.vst3/Contents/x86_64-linux/RZ.so"; empty
// when the path does not lie inside a bundle.
std::string BundleFolderOfModule(const std::string& modulePath);

// The user's Music folder: XDG_MUSIC_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config), with $HOME expanded; else $HOME/Music. Empty when HOME is unset.
std::string UserMusicFolder();

}  // namespace platform
}  // namespace iplug
