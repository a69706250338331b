#pragma once
// The plug-in's parameters as the command line sees them, and the resolution of
// "--param NAME=VALUE" into a parameter identifier and a normalised value.

#include <string>
#include <vector>

#include "render/options.h"

namespace rzrender {

struct ParamEntry {
    unsigned id = 0;
    std::string title;
    int stepCount = 0;
    bool isList = false;
};

// What resolution needs from a plug-in's controller; the renderer wraps the real one, tests a
// small table.
class ParamCatalog {
public:
    virtual ~ParamCatalog() = default;
    // The parameters a user may set, in the plug-in's order.
    virtual const std::vector<ParamEntry>& entries() const = 0;
    virtual double plainToNormalized(unsigned id, double plain) const = 0;
    virtual double normalizedToPlain(unsigned id, double normalized) const = 0;
    // The value the plug-in gives for a display text; false when it refuses the text.
    virtual bool textToNormalized(unsigned id, const std::string& text, double& normalized) const = 0;
    virtual std::string normalizedToText(unsigned id, double normalized) const = 0;
};

struct ResolvedParam {
    unsigned id = 0;
    double normalized = 0;
};

// A setting by exact (case-insensitive) name or by index, with a number in the parameter's own
// units or one of its display texts. On failure the error says what is wrong and what would do.
bool resolveParam(const ParamCatalog& catalog, const ParamSetting& setting, ResolvedParam& out, std::string& error);

// The title nearest to `name` by edit distance, ignoring case; empty when there are no entries.
std::string closestTitle(const std::vector<ParamEntry>& entries, const std::string& name);

// "0 .. 2", from the plug-in's own conversions.
std::string rangeText(const ParamCatalog& catalog, unsigned id);

// The display texts of a list parameter, one per step.
std::vector<std::string> listTexts(const ParamCatalog& catalog, const ParamEntry& entry);

}  // namespace rzrender
