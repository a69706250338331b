#pragma once
// Writes the render to a WAV file through libsndfile. The samples go to a hidden file beside the
// destination, which takes the destination's name only when everything was written; a failed or
// interrupted render leaves nothing behind.

#include <sndfile.h>

#include <string>

#include "render/options.h"

namespace rzrender {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int channels, int sampleRate, SampleFormat format, std::string& error);
    bool write(const double* interleaved, long frames, std::string& error);
    // Closes the file and gives it the destination's name.
    bool commit(std::string& error);
    // Closes and removes the unfinished file; safe to call at any time.
    void discard();

private:
    SNDFILE* file = nullptr;
    std::string destination;
    std::string temporary;
};

}  // namespace rzrender
