/*
 * Converts between UTF-16 buffers and UTF-8 strings, turning unpaired surrogates, malformed or
 * overlong bytes and values past U+10FFFF into U+FFFD. toUtf8 pairs surrogates itself and encodes
 * through appendUtf8, while toUtf16 decodes with nextCodePoint and splits supplementary code
 * points into pairs.
 */
#include "host/text.h"

namespace rzhost {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// Encodes one code point in one to four bytes: 0xE9 is below 0x800, so it becomes 0xC0|(0xE9>>6) =
// 0xC3 then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kFirstSupplementary) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point starting at text[pos] and moves pos past it.
char32_t nextCodePoint(const std::string& text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    int continuation = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, c = lead & 0x07, smallest = kFirstSupplementary;
    } else {
        // A stray continuation byte or a lead above 0xF7 gives U+FFFD after consuming only that
        // one byte.
        return kReplacement;
    }
    for (; continuation > 0; --continuation) {
        // A missing or wrong continuation byte is not consumed, so the next call reads it as a
        // lead.
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    const bool surrogate = c >= kHighSurrogateFirst && c < kSurrogateEnd;
    // Rejects overlong forms, such as 0xC0 0x80 decoding to 0 below smallest 0x80, as well as
    // surrogates and values past U+10FFFF.
    return (c < smallest || c > kLastCodePoint || surrogate) ? kReplacement : c;
}

}  // namespace

std::string toUtf8(const Steinberg::char16* text, std::size_t capacity) {
    std::string out;
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        const bool high = c >= kHighSurrogateFirst && c < kLowSurrogateFirst;
        const bool low = c >= kLowSurrogateFirst && c < kSurrogateEnd;
        // A high surrogate in the last slot allowed by capacity has no partner to read, so it
        // becomes U+FFFD.
        if (high && i + 1 < capacity) {
            const char32_t next = static_cast<char16_t>(text[i + 1]);
            if (next >= kLowSurrogateFirst && next < kSurrogateEnd) {
                // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = kFirstSupplementary + ((c - kHighSurrogateFirst) << 10) + (next - kLowSurrogateFirst);
                ++i;
            } else {
                c = kReplacement;
            }
        } else if (high || low) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

void toUtf16(const std::string& text, Steinberg::char16* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t written = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = nextCodePoint(text, pos);
        const std::size_t units = c >= kFirstSupplementary ? 2 : 1;
        // Keeps one unit free for the terminator: with capacity 4 at most three units are written,
        // and a pair that would not fit ends the string instead of being split.
        if (written + units >= capacity) break;
        if (units == 2) {
            out[written++] = static_cast<Steinberg::char16>(kHighSurrogateFirst + ((c - kFirstSupplementary) >> 10));
            out[written++] = static_cast<Steinberg::char16>(kLowSurrogateFirst + ((c - kFirstSupplementary) & 0x3FF));
        } else {
            out[written++] = static_cast<Steinberg::char16>(c);
        }
    }
    out[written] = 0;
}

}  // namespace rzhost
