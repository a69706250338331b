#pragma once
// Which program is current, read from the plug-in's state: the state begins with its version tag,
// the current program's index and its name.

#include <string>
#include <vector>

namespace rzstandalone {

struct ProgramLabel {
    int index = -1;
    std::string name;

    bool operator==(const ProgramLabel& other) const { return index == other.index && name == other.name; }
    bool operator!=(const ProgramLabel& other) const { return !(*this == other); }
};

// False for a state that does not name its program (the older layout) or is not whole. Control
// characters in the name are shown as '?'.
bool programLabelOf(const std::vector<char>& state, ProgramLabel& label);

// The window's title: the program's name and the instrument's, and the xruns when there were any.
std::string windowTitleOf(const ProgramLabel& label, unsigned long long xruns);

}  // namespace rzstandalone
