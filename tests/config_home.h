#pragma once
// A fresh home folder for one test: HOME and XDG_CONFIG_HOME point into a new temporary folder and
// XDG_MUSIC_DIR is unset, so an instrument built meanwhile never reads or writes the real user's
// files. The previous environment comes back when the object goes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

class TempHome {
public:
    // A desktop home has a Music folder; `withMusicFolder` false leaves it out.
    explicit TempHome(bool withMusicFolder = true)
        : savedHome(get("HOME")), savedConfigHome(get("XDG_CONFIG_HOME")), savedMusicDir(get("XDG_MUSIC_DIR")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rz-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary home folder";
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("XDG_MUSIC_DIR");
        if (withMusicFolder) std::filesystem::create_directory(musicFolder());
    }

    ~TempHome() {
        restore("HOME", savedHome);
        restore("XDG_CONFIG_HOME", savedConfigHome);
        restore("XDG_MUSIC_DIR", savedMusicDir);
        std::error_code ignored;
        // Tests may leave folders read-only; give them back before removing everything.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(home, ignored);
    }

    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return home; }
    std::string musicFolder() const { return home + "/Music"; }
    std::string configFolder() const { return musicFolder() + "/Wexbrook"; }
    std::string configFile() const { return configFolder() + "/rz.ini"; }
    std::string olderConfigFile() const { return home + "/Library/Application Support/Wexbrook/rz.ini"; }

    static void writeFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static std::optional<std::string> get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    std::optional<std::string> savedHome, savedConfigHome, savedMusicDir;
    std::string home;
};
