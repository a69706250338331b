#pragma once

#include <string>

// The framework's growable character string, used for paths, names and display texts.
// The text is NUL-terminated and Get() never returns null. Callers may write into the buffer
// returned by Get() after reserving room with SetLen; the length is always that of the C string.
class WDL_String {
public:
    WDL_String() = default;
    explicit WDL_String(const char* text, int maxlen = 0) { Set(text, maxlen); }

    WDL_String(const WDL_String&) = default;
    WDL_String(WDL_String&&) noexcept = default;
    WDL_String& operator=(const WDL_String&) = default;
    WDL_String& operator=(WDL_String&&) noexcept = default;

    // Replaces the text with at most maxlen characters of text (all of it when maxlen <= 0).
    // A null text empties the string.
    void Set(const char* text, int maxlen = 0);
    void Append(const char* text, int maxlen = 0);

    // printf-style formatting; the formatted text is cut to at most maxlen characters.
    void SetFormatted(int maxlen, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AppendFormatted(int maxlen, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Resizes the buffer so that it holds length characters plus the terminator; characters beyond
    // the previous text are NUL, and a shorter length cuts the text.
    void SetLen(int length);

    char* Get() noexcept { return &mBuffer[0]; }
    const char* Get() const noexcept { return mBuffer.c_str(); }
    int GetLength() const noexcept;

    bool operator==(const char* text) const noexcept;
    bool operator!=(const char* text) const noexcept { return !(*this == text); }
    bool operator==(const WDL_String& other) const noexcept { return *this == other.Get(); }
    bool operator!=(const WDL_String& other) const noexcept { return !(*this == other.Get()); }

private:
    // Drops whatever follows the first NUL, which callers may have left after writing into Get().
    void TrimToText();

    std::string mBuffer;
};
