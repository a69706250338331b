// Feeds arbitrary bytes to the profile-file reader as a file, then writes to it and checks that
// the rewritten file, read back from disk, holds exactly what the cache holds.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "WDL/swell/swell-ini.h"

namespace {

// Large enough for every list and value of an input of any length libFuzzer produces by default.
constexpr int kOutputBytes = 1 << 20;

const std::string& workFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/rz-ini-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    return folder;
}

void writeBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

std::string readBytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
    std::fclose(file);
    return bytes;
}

// A value, or a list of names with its zero separators.
std::string query(const char* section, const char* key, const std::string& file) {
    static std::vector<char> out(kOutputBytes);
    const int length = GetPrivateProfileString(section, key, "<none>", out.data(), kOutputBytes, file.c_str());
    if (length < 0 || length >= kOutputBytes) std::abort();
    return std::string(out.data(), size_t(length));
}

std::vector<std::string> namesIn(const std::string& list) {
    std::vector<std::string> names;
    for (size_t start = 0; start < list.size();) {
        const size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

void expectSame(const std::string& a, const std::string& b) {
    if (a != b) __builtin_trap();
}

// Every section, key and value that one file shows, the other shows as well.
void expectSameContent(const std::string& cached, const std::string& reread) {
    const std::string sections = query(nullptr, nullptr, cached);
    expectSame(sections, query(nullptr, nullptr, reread));
    for (const std::string& section : namesIn(sections)) {
        const std::string keys = query(section.c_str(), nullptr, cached);
        expectSame(keys, query(section.c_str(), nullptr, reread));
        for (const std::string& key : namesIn(keys))
            expectSame(query(section.c_str(), key.c_str(), cached), query(section.c_str(), key.c_str(), reread));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A new name for every input, so that no input is mistaken for a cached one of the same size.
    static unsigned long long inputNumber = 0;
    const std::string file = workFolder() + "/input" + std::to_string(inputNumber++) + ".ini";
    const std::string copy = file + ".copy";
    writeBytes(file, data, size);

    query("Editor", "Scale", file);
    const std::vector<std::string> sections = namesIn(query(nullptr, nullptr, file));
    if (!sections.empty()) {
        const std::vector<std::string> keys = namesIn(query(sections.front().c_str(), nullptr, file));
        if (!keys.empty()) query(sections.front().c_str(), keys.front().c_str(), file);
    }

    if (!WritePrivateProfileString("Fuzz", "Key", "value 1", file.c_str())) __builtin_trap();
    expectSame(query("fuzz", "key", file), "value 1");

    // The input once more, as the item list of a section.
    std::string items(reinterpret_cast<const char*>(data), size);
    items.append(2, '\0');
    WritePrivateProfileSection("Fuzz List", items.data(), file.c_str());

    const std::string written = readBytes(file);
    writeBytes(copy, written.data(), written.size());
    expectSameContent(file, copy);

    unlink(file.c_str());
    unlink(copy.c_str());
    return 0;
}
