#pragma once
// Whole-file reads and writes for tests that look at what the instrument left on disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// Writes `text` as the whole file, creating its folder when needed.
inline void writeFile(const std::string& path, const std::string& text) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The whole file, or "" when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testfiles
