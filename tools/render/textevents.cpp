/*
 * Parses the plain-text event list. fieldsOf cuts each line at the comment mark and splits it on
 * whitespace, and parseLine checks three or four fields and fills one MidiEvent. readTextEvents
 * numbers the lines, stops at the first bad one and sorts what it read by time. `events` is
 * replaced only after every line parsed, so a failed read leaves it unchanged.
 */
#include "render/textevents.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace rzrender {

namespace {

constexpr char kCommentMark = '#';
constexpr long long kMaxDataByte = 127;
// Channel statuses run 0x80 to 0xEF; 0xF0 and up are system messages and are refused.
constexpr long long kFirstChannelStatus = 0x80;
constexpr long long kLastChannelStatus = 0xEF;

// A whole field as a non-negative integer, decimal or with a "0x" prefix. The digits must start
// right away: strtoll would also take a sign or spaces after the prefix ("0x-8").
bool parseNumber(const std::string& field, long long& value) {
    const bool hex = field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
    const char* digits = field.c_str() + (hex ? 2 : 0);
    // The first character must be a digit of either base: "-5" and " 5" fail here, while "a"
    // passes and is then refused by strtoll in decimal.
    if (!std::isxdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(digits, &end, hex ? 16 : 10);
    // The whole field must be consumed without overflow: "12" and "0x7F" (127) pass, and "12ms"
    // fails. "0x" alone is taken as decimal, stops at the 'x' and fails.
    return errno == 0 && end != digits && *end == '\0';
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::istringstream stream(line.substr(0, line.find(kCommentMark)));
    std::vector<std::string> fields;
    for (std::string field; stream >> field;) fields.push_back(field);
    return fields;
}

bool parseLine(const std::vector<std::string>& fields, MidiEvent& event, std::string& error) {
    if (fields.size() < 3 || fields.size() > 4) {
        error = "expected TIME STATUS DATA1 DATA2, found " + std::to_string(fields.size()) + " fields";
        return false;
    }
    long long time = 0, status = 0, data1 = 0, data2 = 0;
    if (!parseNumber(fields[0], time)) {
        error = "TIME \"" + fields[0] + "\" is not a whole number of samples";
        return false;
    }
    if (!parseNumber(fields[1], status) || status < kFirstChannelStatus || status > kLastChannelStatus) {
        error = "STATUS \"" + fields[1] + "\" is not a channel message status (0x80 .. 0xEF)";
        return false;
    }
    // expected counts TIME and STATUS plus the status's data bytes, so a three-field line is
    // refused only for a message that needs DATA2.
    const int expected = 2 + dataBytesOf(static_cast<std::uint8_t>(status));
    if (static_cast<int>(fields.size()) < expected) {
        error = "this message needs DATA1 and DATA2";
        return false;
    }
    const bool hasData2 = fields.size() == 4;
    for (std::size_t i = 2; i < fields.size(); ++i) {
        long long& target = i == 2 ? data1 : data2;
        if (!parseNumber(fields[i], target) || target > kMaxDataByte) {
            error = std::string(i == 2 ? "DATA1" : "DATA2") + " \"" + fields[i] + "\" is not a data byte (0 .. 127)";
            return false;
        }
    }
    event.time = time;
    event.status = static_cast<std::uint8_t>(status);
    event.data1 = static_cast<std::uint8_t>(data1);
    // A DATA2 given to a one-data-byte message is range-checked above but stored as 0.
    event.data2 = hasData2 && expected == 4 ? static_cast<std::uint8_t>(data2) : 0;
    return true;
}

}  // namespace

bool readTextEvents(const std::string& text, MidiEvents& events, std::string& error) {
    std::istringstream lines(text);
    MidiEvents read;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::vector<std::string> fields = fieldsOf(line);
        // Blank and comment-only lines are skipped but still counted, so error line numbers match
        // the text.
        if (fields.empty()) continue;
        MidiEvent event;
        if (!parseLine(fields, event, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        read.push_back(event);
    }
    sortByTime(read);
    events = std::move(read);
    return true;
}

}  // namespace rzrender
