/*
 * Shared parsing helpers: a range-checked whole number for an option's value, and an option's
 * value taken from "--name=value" or from the argument that follows.
 */
#include "render/commandline.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace rzrender {

bool integerIn(const std::string& option, const std::string& text, long low, long high, int& out, std::string& error) {
    char* end = nullptr;
    // errno is cleared so that an out-of-range number, which strtol reports only through ERANGE,
    // is caught below.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // For empty text strtol gives 0 with `end` at the start, hence the explicit empty check.
    // Trailing characters fail, so "12x" is refused, as is "17" for a range of 1..16, while
    // leading spaces pass.
    if (text.empty() || errno != 0 || *end != '\0' || value < low || value > high) {
        error = option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not \"" + text + "\"";
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool optionWithValue(const std::vector<std::string>& args, std::size_t& i, const std::vector<std::string>& valueOptions,
                     std::string& name, std::string& value, std::string& error) {
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    name = arg.substr(0, equals);
    if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
        return true;
    }
    // The next argument becomes the value whatever it looks like, even if it is another option.
    if (i + 1 < args.size()) {
        value = args[++i];
        return true;
    }
    // Only an option with no "=" that is the last argument reaches this point.
    const bool known = std::find(valueOptions.begin(), valueOptions.end(), name) != valueOptions.end();
    error = known ? name + " needs a value" : "unknown option \"" + name + "\" (see --help)";
    return false;
}

}  // namespace rzrender
