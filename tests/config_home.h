#pragma once
// A test home laid out as a desktop user's: a fresh temporary HOME (see ScopedTestHome) with a
// Music folder, and the places where the instrument keeps its configuration file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_files.h"
#include "test_home.h"

class ConfigHome : public ScopedTestHome {
public:
    // `withMusicFolder` false leaves the Music folder out, as on a home without desktop folders.
    explicit ConfigHome(bool withMusicFolder = true) {
        if (withMusicFolder) std::filesystem::create_directory(musicFolder());
    }

    // Tests may leave folders read-only: give them back so that the home can be removed.
    ~ConfigHome() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(), ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
    }

    std::string path() const { return Path().string(); }
    std::string musicFolder() const { return path() + "/Music"; }
    std::string configFolder() const { return musicFolder() + "/Wexbrook"; }
    std::string configFile() const { return configFolder() + "/rz.ini"; }
    std::string olderConfigFile() const { return path() + "/Library/Application Support/Wexbrook/rz.ini"; }

    static void writeFile(const std::string& path, const std::string& text) { testfiles::writeFile(path, text); }
    static std::string readFile(const std::string& path) { return testfiles::readFile(path); }
};
