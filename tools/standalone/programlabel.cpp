/*
 * Reads the current program's index and name out of a plug-in state through the state format's
 * layout reader, and builds the window title from them. A state that is incomplete or untagged is
 * refused with label left untouched.
 */
#include "standalone/programlabel.h"

#include <cstdint>

#include "sources/rz.stateformat.h"

namespace rzstandalone {

namespace {

constexpr char kHiddenCharacter = '?';
constexpr const char* kInstrumentName = "RZ";

}  // namespace

bool programLabelOf(const std::vector<char>& state, ProgramLabel& label) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(state.data());
    rzstate::StateLayout layout;
    if (rzstate::ReadStateLayout(bytes, static_cast<int>(state.size()), 0, layout) != rzstate::StateCheck::kComplete ||
        !layout.tagged)
        return false;
    label.index = layout.program;
    label.name.assign(layout.name, static_cast<std::size_t>(layout.nameLength));
    // Control characters and DEL become '?', so a tab in a name shows as '?'.
    for (char& c : label.name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = kHiddenCharacter;
    return true;
}

std::string windowTitleOf(const ProgramLabel& label, unsigned long long xruns) {
    std::string title = label.name.empty() ? kInstrumentName : label.name + " - " + kInstrumentName;
    // For example, "Pad" with 3 xruns gives "Pad - RZ (3 xruns)", and an empty name with none
    // gives "RZ".
    if (xruns > 0) title += " (" + std::to_string(xruns) + (xruns == 1 ? " xrun)" : " xruns)");
    return title;
}

}  // namespace rzstandalone
