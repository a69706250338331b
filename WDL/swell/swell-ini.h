#pragma once

// Profile files: text files of bracketed section headers followed by key=value lines.
//
// Parsed files are cached per process (up to 32, least recently used reused) and checked against
// the file's modification time and size on every call, so repeated reads cost one stat. Every
// change rewrites the whole file atomically: sections and keys come out in case-insensitive order,
// and lines the reader ignores (comments among them) are not kept. All three functions may be
// called from any thread; they serialise on one process-wide lock and take advisory file locks
// (shared while reading, exclusive while writing) to cooperate with other processes.

// Copies the value of key in section into out (at most outSize - 1 characters and a terminating
// zero) and returns its length. Blanks around the value and one pair of matching quotes around it
// are dropped. A missing file, section or key gives defaultValue ("" when null).
// With section null the section names are listed instead, with key null the keys of section:
// each name followed by a zero byte and the list by one more, cut to outSize - 2 characters.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int outSize,
                            const char* file) noexcept;

// Sets key in section to value, creating both as needed. A null value deletes the key, a null key
// the whole section. Returns false for a null section, an empty key, or a name or value that the
// file could not hold as given (line breaks, "]" in a section name, "=" in a key); otherwise true,
// also when the file could not be rewritten: the change then lives in this process's cache only.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) noexcept;

// Replaces all keys of section by the items of content: texts "key=value", each ended by a zero
// byte, the list ended by an empty text. Items without "=" are skipped. An empty list empties an
// existing section and leaves a missing one missing. Returns false for a null section or an item
// that the file could not hold as given; otherwise true, as for WritePrivateProfileString.
bool WritePrivateProfileSection(const char* section, const char* content, const char* file) noexcept;
