#pragma once
// The pieces of a command line that rz-render and rz read alike.

#include <cstddef>
#include <string>
#include <vector>

namespace rzrender {

// A whole number from `low` to `high` as the value of `option`; false with a reason otherwise.
bool integerIn(const std::string& option, const std::string& text, long low, long high, int& out, std::string& error);

// The option at args[i] with its value, given as "--name=value" or as "--name value" (i then moves
// onto the value). False with a reason when no value follows: `valueOptions` tells an option that
// needs one from an unknown option.
bool optionWithValue(const std::vector<std::string>& args, std::size_t& i, const std::vector<std::string>& valueOptions,
                     std::string& name, std::string& value, std::string& error);

}  // namespace rzrender
