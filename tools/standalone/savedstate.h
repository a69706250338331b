#pragma once
// What rz keeps between runs, in one file: the plug-in's whole bank (every program, and which one
// is current) and its state (the current program's live values, edits not yet stored in it
// included). The file starts with a small header of ours; a file without it is the plain state
// that rz saved before it kept the bank, and is still read.

#include <vector>

namespace rzstandalone {

struct SavedState {
    // Empty when the file holds no bank: an older file, or a plug-in that keeps none for rz.
    std::vector<char> bank;
    std::vector<char> state;
};

// The file's bytes.
std::vector<char> encodeSavedState(const SavedState& saved);

// False for a file with our header whose parts do not fill it exactly, or of a format newer than
// this rz reads. Any other file is an older plain state.
bool decodeSavedState(const std::vector<char>& bytes, SavedState& saved);

}  // namespace rzstandalone
