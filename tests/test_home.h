#pragma once
// Points HOME and the XDG folders at a fresh temporary folder for the life of a test, so that an
// instrument reads and creates its per-user settings there and never touches the real user's.

#include <cstdlib>
#include <filesystem>
#include <string>

class ScopedTestHome {
public:
    ScopedTestHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rz-home-XXXXXX").string();
        path = mkdtemp(pattern.data());
        Remember("HOME", savedHome);
        Remember("XDG_CONFIG_HOME", savedConfig);
        Remember("XDG_MUSIC_DIR", savedMusic);
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
        unsetenv("XDG_MUSIC_DIR");
    }
    ~ScopedTestHome() {
        Restore("HOME", savedHome);
        Restore("XDG_CONFIG_HOME", savedConfig);
        Restore("XDG_MUSIC_DIR", savedMusic);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScopedTestHome(const ScopedTestHome&) = delete;
    ScopedTestHome& operator=(const ScopedTestHome&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    struct Saved {
        bool present = false;
        std::string value;
    };
    static void Remember(const char* name, Saved& saved) {
        const char* value = std::getenv(name);
        saved.present = value != nullptr;
        saved.value = value ? value : "";
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.present)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::filesystem::path path;
    Saved savedHome, savedConfig, savedMusic;
};
