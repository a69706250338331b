#pragma once
// UTF-8 as the toolkit takes it from outside: text that is not valid UTF-8 (cut sequences,
// overlong forms, surrogates, values past U+10FFFF) is made safe before anything draws or edits it.

#include <string>

namespace iplug {
namespace igraphics {

// A copy in which every byte that does not start a valid sequence becomes U+FFFD.
std::string MakeValidUTF8(const char* text);

// The length in bytes of the valid sequence starting at text[0], or 0 when there is none.
int UTF8SequenceLength(const char* text, size_t available);

// The number of characters of valid UTF-8.
int UTF8Length(const std::string& text);

}  // namespace igraphics
}  // namespace iplug
