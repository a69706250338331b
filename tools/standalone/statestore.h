#pragma once
// The plug-in's state between runs: one file in the user's data folder, read at start and
// replaced at quit. A new state is written beside the old one and renamed over it, so a crash or
// a full disk leaves the previous state whole.

#include <string>
#include <vector>

namespace rzstandalone {

class StateStore {
public:
    // The file "state" in `folder`.
    explicit StateStore(std::string folder);

    // $XDG_DATA_HOME/rz, or ~/.local/share/rz when it is unset or not an absolute path.
    static std::string defaultFolder();

    const std::string& path() const { return filePath; }

    enum class Load { Read, Missing, Failed };
    // Missing when there is no state yet; Failed, with a reason, when the file cannot be read.
    Load load(std::vector<char>& state, std::string& error) const;
    // Creates the folder when needed. False, with a reason, when the state could not be written;
    // the previous file is then untouched.
    bool save(const std::vector<char>& state, std::string& error) const;
    // Moves a state the plug-in refused out of the way, so that the next save cannot destroy what
    // may still be rescued from it. Returns the new name, or an empty text when it could not move.
    std::string setAside() const;

private:
    std::string folderPath;
    std::string filePath;
};

}  // namespace rzstandalone
