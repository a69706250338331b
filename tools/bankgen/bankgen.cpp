// Writes the factory bank from the readable program table: builds one instrument, fills its
// programs from the table and saves them with the instrument's own bank writer, so the bank always
// matches the current state chunk. Any mistake in the table fails the build.
//
// Usage: rz-bankgen <program table> <output bank file> <scratch home folder>
// The instrument reads and creates its per-user settings under the scratch home folder, never under
// the real user's.

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rz.h"

namespace {

// A name must fit the name field of a program file with its terminating zero.
constexpr size_t kMaxProgramNameLength = 27;

struct Setting {
    int index;
    double value;
};

struct Program {
    std::string name;
    std::vector<Setting> settings;
};

class TableError : public std::runtime_error {
public:
    TableError(const std::string& table, int line, const std::string& message)
        : std::runtime_error(table + ":" + std::to_string(line) + ": " + message) {}
};

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

int parameterIndex(const iplug::IPluginBase& plug, const std::string& name) {
    for (int i = 0; i < plug.NParams(); ++i)
        if (name == plug.GetParam(i)->GetName()) return i;
    return -1;
}

// A switch takes its display texts ("On", "Off") or a number; every value must lie in the
// parameter's range, and a stepped one must be whole.
bool parseValue(const iplug::IParam& param, const std::string& text, double& value, std::string& problem) {
    if (param.NDisplayTexts() > 0 && param.MapDisplayText(text.c_str(), value)) return true;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        problem = "\"" + text + "\" is not a value";
        return false;
    }
    if (value < param.GetMin() || value > param.GetMax()) {
        problem = text + " lies outside " + number(param.GetMin()) + " .. " + number(param.GetMax());
        return false;
    }
    if ((param.GetFlags() & iplug::IParam::kFlagStepped) && value != std::round(value)) {
        problem = text + " is not a whole number";
        return false;
    }
    return true;
}

std::vector<Program> readTable(const std::string& table, const iplug::IPluginBase& plug) {
    std::ifstream in(table);
    if (!in) throw std::runtime_error("cannot read " + table);
    std::vector<Program> programs;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            const std::string name = line.back() == ']' ? trimmed(line.substr(1, line.size() - 2)) : "";
            if (name.empty() || name.size() > kMaxProgramNameLength)
                throw TableError(table, number, "a program name is 1 to 27 characters in brackets");
            programs.push_back({name, {}});
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) throw TableError(table, number, "expected \"Parameter Name = value\"");
        if (programs.empty()) throw TableError(table, number, "a setting before the first program");
        const std::string name = trimmed(line.substr(0, equals));
        const int index = parameterIndex(plug, name);
        if (index < 0) throw TableError(table, number, "unknown parameter \"" + name + "\"");
        for (const Setting& earlier : programs.back().settings)
            if (earlier.index == index) throw TableError(table, number, "\"" + name + "\" is set twice");
        double value = 0.0;
        std::string problem;
        if (!parseValue(*plug.GetParam(index), trimmed(line.substr(equals + 1)), value, problem))
            throw TableError(table, number, name + ": " + problem);
        programs.back().settings.push_back({index, value});
    }
    if (static_cast<int>(programs.size()) != plug.NPresets())
        throw std::runtime_error(table + ": " + std::to_string(programs.size()) + " programs, the bank holds " +
                                 std::to_string(plug.NPresets()));
    return programs;
}

// Each program starts from the defaults, so the table lists only what differs.
void fillPrograms(iplug::IPluginBase& plug, const std::vector<Program>& programs) {
    for (int i = 0; i < plug.NPresets(); ++i) {
        plug.RestorePreset(i);
        for (int p = 0; p < plug.NParams(); ++p) plug.GetParam(p)->Set(plug.GetParam(p)->GetDefault());
        for (const Setting& setting : programs[i].settings) plug.GetParam(setting.index)->Set(setting.value);
        plug.GetPreset(i)->SetName(programs[i].name.c_str());
        plug.ModifyCurrentPreset();
    }
    plug.RestorePreset(0);
}

void useScratchHome(const std::string& home) {
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    unsetenv("XDG_MUSIC_DIR");
}

struct Releaser {
    void operator()(RZ* plug) const { plug->release(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <program table> <output bank file> <scratch home folder>\n", argv[0]);
        return 2;
    }
    useScratchHome(argv[3]);
    std::unique_ptr<RZ, Releaser> plug(new RZ(iplug::InstanceInfo{}));
    try {
        fillPrograms(*plug, readTable(argv[1], *plug));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!plug->SaveBankAsFXB(argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
