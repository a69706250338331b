#pragma once
// MIDI input through the ALSA sequencer: a port that keyboards and other programs connect to, read
// on a thread of its own into the ring the audio thread empties.

#include <alsa/asoundlib.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "standalone/midiring.h"

namespace rzstandalone {

class AlsaSequencer {
public:
    explicit AlsaSequencer(MidiRing& ring);
    ~AlsaSequencer();
    AlsaSequencer(const AlsaSequencer&) = delete;
    AlsaSequencer& operator=(const AlsaSequencer&) = delete;

    // Opens the sequencer as the client `name` with one input port of that name and starts reading.
    bool start(const std::string& name, std::string& error);
    void stop();

    // Connects every hardware MIDI source to the port.
    void connectHardwareSources();
    // "client:port" of the input port, and the ports connected to it.
    std::string address() const;
    std::vector<std::string> sources() const;

    // The sequencer's MIDI sources, one a line; false when there is no sequencer.
    static bool listSources(std::ostream& out);

    // The channel message an event carries; false for events that are not one.
    static bool messageOf(const snd_seq_event_t& event, MidiMessage& message);

private:
    void run();

    MidiRing& ring;
    snd_seq_t* sequencer = nullptr;
    int port = -1;
    int stopFd = -1;
    std::thread reader;
};

}  // namespace rzstandalone
