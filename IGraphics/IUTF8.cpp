/*
 * Validates UTF-8 one sequence at a time: UTF8SequenceLength accepts a sequence only if complete,
 * shortest-form, not a surrogate and within range; MakeValidUTF8 builds on it, and UTF8Length
 * counts non-continuation bytes, which is exact only on valid text.
 */
#include "IUTF8.h"

#include <cstring>

namespace iplug {
namespace igraphics {
namespace {

constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

int UTF8SequenceLength(const char* text, size_t available) {
    if (available == 0) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    int length = 0;
    unsigned int codePoint = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Zero also covers a sequence cut off by the end of the input or by a non-continuation byte.
    if (available < static_cast<size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(bytes[i])) return 0;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    // A value each length could encode in fewer bytes is rejected, such as a two-byte sequence
    // decoding below 0x80.
    static const unsigned int kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallestOfLength[length]) return 0;  // overlong
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    if (codePoint > 0x10FFFF) return 0;
    return length;
}

std::string MakeValidUTF8(const char* text) {
    std::string valid;
    if (!text) return valid;
    size_t remaining = std::strlen(text);
    valid.reserve(remaining);
    while (remaining > 0) {
        const int length = UTF8SequenceLength(text, remaining);
        // An invalid byte is replaced on its own and skipped, so the bytes that follow are checked
        // afresh.
        if (length == 0) {
            valid += kReplacementCharacter;
            ++text;
            --remaining;
        } else {
            valid.append(text, static_cast<size_t>(length));
            text += length;
            remaining -= static_cast<size_t>(length);
        }
    }
    return valid;
}

int UTF8Length(const std::string& text) {
    int count = 0;
    for (const char byte : text)
        if (!IsContinuation(static_cast<unsigned char>(byte))) ++count;
    return count;
}

}  // namespace igraphics
}  // namespace iplug
