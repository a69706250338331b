#include "wdlstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// Length of text limited to maxlen characters (no limit when maxlen <= 0), without reading past
// the first NUL.
size_t boundedLength(const char* text, int maxlen) {
    return maxlen > 0 ? strnlen(text, static_cast<size_t>(maxlen)) : strlen(text);
}

// The text of a printf-style format cut to at most maxlen characters. It is built apart from the
// string being changed, so arguments may point into that string.
std::string formatted(int maxlen, const char* format, va_list args) {
    if (maxlen <= 0 || !format) return {};
    // vsnprintf writes at most maxlen characters and then its terminator into the slot that
    // std::string keeps after its last character.
    std::string text(static_cast<size_t>(maxlen), '\0');
    const int written = vsnprintf(&text[0], text.size() + 1, format, args);
    text.resize(written < 0 ? 0 : std::min(static_cast<size_t>(written), text.size()));
    return text;
}
}  // namespace

void WDL_String::Set(const char* text, int maxlen) {
    if (text)
        mBuffer.assign(text, boundedLength(text, maxlen));
    else
        mBuffer.clear();
}

void WDL_String::Append(const char* text, int maxlen) {
    TrimToText();
    if (text) mBuffer.append(text, boundedLength(text, maxlen));
}

void WDL_String::SetFormatted(int maxlen, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatted(maxlen, format, args);
    va_end(args);
    mBuffer = std::move(text);
}

void WDL_String::AppendFormatted(int maxlen, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(maxlen, format, args);
    va_end(args);
    TrimToText();
    mBuffer += text;
}

void WDL_String::SetLen(int length) {
    TrimToText();
    mBuffer.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
}

int WDL_String::GetLength() const noexcept { return static_cast<int>(strlen(mBuffer.c_str())); }

bool WDL_String::operator==(const char* text) const noexcept { return strcmp(Get(), text ? text : "") == 0; }

void WDL_String::TrimToText() { mBuffer.resize(strlen(mBuffer.c_str())); }
