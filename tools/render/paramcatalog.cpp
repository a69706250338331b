/*
 * Resolves a --param key and value against a ParamCatalog. resolveParam trims the key and finds
 * the entry either by an all-digit index or by case-insensitive title. It then reads the value as
 * a number in plain units when strtod can read all of it, and otherwise as a display text; both
 * routes end with a normalized value clamped to 0 .. 1. Error messages are built from
 * closestTitle, rangeText and listTexts, which ask the catalog's own conversions, so the ranges
 * and texts they show are the plug-in's.
 */
#include "render/paramcatalog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rzrender {

namespace {

// A value typed at the edge of the range may come back from the plug-in's conversion a few
// rounding steps outside it.
constexpr double kRangeTolerance = 1e-9;
// Nine decimal digits stay below 10^9, inside the range of unsigned long.
constexpr std::size_t kMaxIndexDigits = 9;

std::string lowered(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Only spaces and tabs are removed: " a b\t" gives "a b", and a blank text gives "".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameText(const std::string& a, const std::string& b) { return lowered(trimmed(a)) == lowered(trimmed(b)); }

// Takes any finite number strtod reads to the end, such as "0.5", "-3" or "1e3"; "On" or "3 dB"
// fail and are treated as text. errno is cleared first so an overflow such as "1e999" is refused.
bool parseWholeNumber(const std::string& text, double& value) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(t.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Levenshtein distance with a single row: `diagonal` holds the previous row's value at j-1. For
// example, "kitten" against "sitting" gives 3.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // Deletion, insertion, or substitution (free when the characters match).
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string formatNumber(double value) {
    char text[32];
    // %g keeps six significant digits: 0.5 gives "0.5", 1200000 gives "1.2e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const ParamEntry* findEntry(const ParamCatalog& catalog, const std::string& key, std::string& error) {
    const std::vector<ParamEntry>& entries = catalog.entries();
    // Only plain digits make an index; "-1" or "+3" are looked up as titles.
    const bool isIndex =
        !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
    if (isIndex) {
        // More digits than any identifier has cannot name one (and would not fit the number).
        const bool fits = key.size() <= kMaxIndexDigits;
        // A key that is too long gets no number, and the `fits` test in the loop keeps it from
        // matching any entry, even one with id 0.
        const unsigned long index = fits ? std::strtoul(key.c_str(), nullptr, 10) : 0;
        for (const ParamEntry& e : entries)
            if (fits && e.id == index) return &e;
        error = "there is no parameter with index " + key;
        if (!entries.empty())
            error +=
                " (indices " + std::to_string(entries.front().id) + " .. " + std::to_string(entries.back().id) + ")";
        return nullptr;
    }
    for (const ParamEntry& e : entries)
        if (sameText(e.title, key)) return &e;
    error = "unknown parameter \"" + key + "\"";
    if (!entries.empty()) error += "; did you mean \"" + closestTitle(entries, key) + "\"?";
    error += " (see --list-params)";
    return nullptr;
}

bool resolveNumber(const ParamCatalog& catalog, const ParamEntry& entry, double plain, ResolvedParam& out,
                   std::string& error) {
    // The ends come from normalized 0 and 1 through the plug-in, and min/max orders them in case
    // the mapping runs downward.
    const double a = catalog.normalizedToPlain(entry.id, 0.0), b = catalog.normalizedToPlain(entry.id, 1.0);
    const double low = std::min(a, b), high = std::max(a, b);
    // For a range of 0 .. 2 the slack is 2e-9; for any range narrower than 1 it stays at 1e-9.
    const double slack = kRangeTolerance * std::max(1.0, high - low);
    if (plain < low - slack || plain > high + slack) {
        error = formatNumber(plain) + " is out of range for \"" + entry.title + "\": " + rangeText(catalog, entry.id);
        return false;
    }
    // The clamp absorbs a value inside the slack that converts to slightly outside 0 .. 1.
    out = {entry.id, std::clamp(catalog.plainToNormalized(entry.id, plain), 0.0, 1.0)};
    return true;
}

std::string acceptedValues(const ParamCatalog& catalog, const ParamEntry& entry) {
    std::string text = "a number from " + rangeText(catalog, entry.id);
    if (entry.isList) {
        text += " or one of:";
        for (const std::string& option : listTexts(catalog, entry)) text += " \"" + option + "\"";
    }
    return text;
}

bool resolveText(const ParamCatalog& catalog, const ParamEntry& entry, const std::string& value, ResolvedParam& out,
                 std::string& error) {
    std::string text = trimmed(value);
    // List texts are matched without regard to case and handed over exactly as the plug-in shows them.
    if (entry.isList)
        for (const std::string& option : listTexts(catalog, entry))
            if (sameText(option, text)) text = option;
    double normalized = 0;
    // The plug-in takes any text it can read a number from, so a text counts only when the value
    // it gives is shown as that same text.
    if (!catalog.textToNormalized(entry.id, text, normalized) || !std::isfinite(normalized) ||
        !sameText(catalog.normalizedToText(entry.id, normalized), text)) {
        error = "\"" + value + "\" is not a value of \"" + entry.title + "\": give " + acceptedValues(catalog, entry);
        return false;
    }
    out = {entry.id, std::clamp(normalized, 0.0, 1.0)};
    return true;
}

}  // namespace

bool resolveParam(const ParamCatalog& catalog, const ParamSetting& setting, ResolvedParam& out, std::string& error) {
    const ParamEntry* entry = findEntry(catalog, trimmed(setting.key), error);
    if (!entry) return false;
    double number = 0;
    // A value that reads as a number is always taken in plain units, even for a list parameter.
    if (parseWholeNumber(setting.value, number)) return resolveNumber(catalog, *entry, number, out, error);
    return resolveText(catalog, *entry, setting.value, out, error);
}

std::string closestTitle(const std::vector<ParamEntry>& entries, const std::string& name) {
    const std::string wanted = lowered(name);
    std::string best;
    // npos is the largest size_t, so the first entry always replaces it; on a tie the earlier
    // title is kept.
    std::size_t bestDistance = std::string::npos;
    for (const ParamEntry& e : entries) {
        const std::size_t distance = editDistance(wanted, lowered(e.title));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = e.title;
        }
    }
    return best;
}

std::string rangeText(const ParamCatalog& catalog, unsigned id) {
    const double a = catalog.normalizedToPlain(id, 0.0), b = catalog.normalizedToPlain(id, 1.0);
    return formatNumber(std::min(a, b)) + " .. " + formatNumber(std::max(a, b));
}

std::vector<std::string> listTexts(const ParamCatalog& catalog, const ParamEntry& entry) {
    std::vector<std::string> texts;
    // stepCount + 1 texts: a stepCount of 2 asks for 0, 0.5 and 1; a stepCount of 0 gives one
    // text, at 0.
    for (int step = 0; step <= entry.stepCount; ++step)
        texts.push_back(catalog.normalizedToText(entry.id, entry.stepCount > 0 ? double(step) / entry.stepCount : 0.0));
    return texts;
}

}  // namespace rzrender
