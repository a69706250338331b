/*
 * Reads MIDI from the ALSA sequencer and turns each channel event into a MidiMessage pushed into
 * the shared ring. start opens the sequencer without blocking, names the client, creates one
 * writable port and an eventfd, then starts a reader thread that polls the eventfd alongside the
 * sequencer's descriptors. stop writes to the eventfd so that thread returns, joins it, then
 * closes the descriptor and the sequencer; start calls it first, so a restart leaves nothing from
 * the earlier run open. connectHardwareSources, address and sources return early or empty when no
 * sequencer is open, while listSources opens a short-lived handle of its own.
 */
#include "standalone/alsasequencer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "standalone/alsamessages.h"

namespace rzstandalone {

namespace {

// Pitch bend from the sequencer is signed around zero; adding this centre gives the unsigned
// 14-bit value MIDI sends, so -8192 becomes 0 and 0 becomes 8192.
constexpr int kPitchBendCentre = 8192;
constexpr int kLargestData = 127;
constexpr int kLargestPitchBend = 16383;

// Clamps any event field into the 0..127 range of a MIDI data byte before narrowing, so 200
// becomes 127 and -5 becomes 0 instead of wrapping.
std::uint8_t dataByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, kLargestData)); }

std::string addressText(int client, int port) { return std::to_string(client) + ":" + std::to_string(port); }

// A port other programs can read MIDI from, on a client that is not the system's own.
bool isMidiSource(snd_seq_port_info_t* info) {
    // Both read capabilities must be present for a port to be subscribed from; ports of the system
    // client are left out.
    constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    return (snd_seq_port_info_get_capability(info) & kReadable) == kReadable &&
           (snd_seq_port_info_get_type(info) & SND_SEQ_PORT_TYPE_MIDI_GENERIC) &&
           snd_seq_port_info_get_client(info) != SND_SEQ_CLIENT_SYSTEM;
}

// Calls `visit` for every port of every client but `self`.
template <class Visit>
void forEachPort(snd_seq_t* sequencer, int self, Visit visit) {
    // The info structs live on the stack; starting at client -1 and port -1 makes the first
    // query_next call return the lowest one, and each later call advances from the one already
    // stored.
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // Skips rz's own client so its own port is never listed or connected to itself.
        if (id == self) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer, port) >= 0) visit(client, port);
    }
}

}  // namespace

AlsaSequencer::AlsaSequencer(MidiRing& midiRing) : ring(midiRing) {}

AlsaSequencer::~AlsaSequencer() { stop(); }

// Library messages are silenced so a missing sequencer is reported only through `error`.
bool AlsaSequencer::start(const std::string& name, std::string& error) {
    stop();
    quietAlsaLibraryMessages();
    // Opened for input only and non-blocking, so the reader can drain events until none are left
    // instead of sleeping inside the library.
    const int opened = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
    if (opened < 0) {
        sequencer = nullptr;
        error = std::string("the ALSA sequencer cannot be opened: ") + snd_strerror(opened);
        return false;
    }
    snd_seq_set_client_name(sequencer, name.c_str());
    // Write and subscribe-write capabilities are what let other clients send to this port.
    port = snd_seq_create_simple_port(sequencer, name.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // The eventfd is the reader's stop signal; it must exist before the thread starts so run can
    // put it in its poll set.
    stopFd = eventfd(0, EFD_CLOEXEC);
    if (port < 0 || stopFd < 0) {
        error = std::string("the ALSA sequencer refused the port \"") + name + "\"";
        // Closes whichever of the sequencer and eventfd did open; no reader is running yet because
        // the stop above joined any earlier one.
        stop();
        return false;
    }
    reader = std::thread([this] { run(); });
    return true;
}

void AlsaSequencer::stop() {
    if (reader.joinable()) {
        const std::uint64_t one = 1;
        // Writing 1 makes the eventfd readable, which run checks on every wake-up and returns on,
        // so the join can complete.
        if (write(stopFd, &one, sizeof one) == sizeof one) reader.join();
    }
    if (stopFd >= 0) close(stopFd);
    stopFd = -1;
    if (sequencer) snd_seq_close(sequencer);
    sequencer = nullptr;
    port = -1;
}

void AlsaSequencer::run() {
    const int count = snd_seq_poll_descriptors_count(sequencer, POLLIN);
    // Slot 0 holds the stop eventfd and the rest the sequencer's own descriptors; a negative count
    // is taken as zero.
    std::vector<pollfd> watched(static_cast<std::size_t>(std::max(count, 0)) + 1);
    watched[0] = {stopFd, POLLIN, 0};
    snd_seq_poll_descriptors(sequencer, watched.data() + 1, static_cast<unsigned>(count), POLLIN);
    for (;;) {
        // Waits with no timeout; an interrupted poll just loops, any other poll failure ends the
        // thread.
        if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) return;
        // The stop signal is checked before events, so no more MIDI is read once stop was asked
        // for.
        if (watched[0].revents & POLLIN) return;
        snd_seq_event_t* event = nullptr;
        // Drains every queued event on each wake-up; in non-blocking mode event_input fails once
        // the queue is empty, ending the loop. Events that are not channel messages are dropped.
        while (snd_seq_event_input(sequencer, &event) >= 0 && event) {
            MidiMessage message;
            if (messageOf(*event, message)) ring.push(message);
        }
    }
}

// The status byte is the type's high nibble with the channel masked to 0..15; the frame field is
// 0. Note events read the note member of the union and the rest the control member, hence two
// channel values.
bool AlsaSequencer::messageOf(const snd_seq_event_t& e, MidiMessage& m) {
    const auto channel = static_cast<std::uint8_t>(e.data.note.channel & 0x0F);
    const auto controlChannel = static_cast<std::uint8_t>(e.data.control.channel & 0x0F);
    switch (e.type) {
        case SND_SEQ_EVENT_NOTEON:
            m = {0, static_cast<std::uint8_t>(0x90 | channel), dataByte(e.data.note.note),
                 dataByte(e.data.note.velocity)};
            return true;
        case SND_SEQ_EVENT_NOTEOFF:
            m = {0, static_cast<std::uint8_t>(0x80 | channel), dataByte(e.data.note.note),
                 dataByte(e.data.note.velocity)};
            return true;
        case SND_SEQ_EVENT_KEYPRESS:
            m = {0, static_cast<std::uint8_t>(0xA0 | channel), dataByte(e.data.note.note),
                 dataByte(e.data.note.velocity)};
            return true;
        case SND_SEQ_EVENT_CONTROLLER:
            m = {0, static_cast<std::uint8_t>(0xB0 | controlChannel), dataByte(static_cast<int>(e.data.control.param)),
                 dataByte(e.data.control.value)};
            return true;
        case SND_SEQ_EVENT_PGMCHANGE:
            // Program change and channel pressure carry one data byte, so the second is 0.
            m = {0, static_cast<std::uint8_t>(0xC0 | controlChannel), dataByte(e.data.control.value), 0};
            return true;
        case SND_SEQ_EVENT_CHANPRESS:
            m = {0, static_cast<std::uint8_t>(0xD0 | controlChannel), dataByte(e.data.control.value), 0};
            return true;
        case SND_SEQ_EVENT_PITCHBEND: {
            // The clamped 14-bit value goes out low seven bits first: +100 gives wheel 8292, bytes
            // 0x64 then 0x40.
            const int wheel = std::clamp(e.data.control.value + kPitchBendCentre, 0, kLargestPitchBend);
            m = {0, static_cast<std::uint8_t>(0xE0 | controlChannel), static_cast<std::uint8_t>(wheel & 0x7F),
                 static_cast<std::uint8_t>(wheel >> 7)};
            return true;
        }
        default:
            return false;
    }
}

// Subscribes rz's port to every hardware MIDI source found; a connection that fails is ignored and
// that source stays unconnected.
void AlsaSequencer::connectHardwareSources() {
    if (!sequencer) return;
    forEachPort(sequencer, snd_seq_client_id(sequencer), [&](snd_seq_client_info_t*, snd_seq_port_info_t* info) {
        if (isMidiSource(info) && (snd_seq_port_info_get_type(info) & SND_SEQ_PORT_TYPE_HARDWARE))
            snd_seq_connect_from(sequencer, port, snd_seq_port_info_get_client(info), snd_seq_port_info_get_port(info));
    });
}

std::string AlsaSequencer::address() const {
    return sequencer ? addressText(snd_seq_client_id(sequencer), port) : std::string();
}

std::vector<std::string> AlsaSequencer::sources() const {
    std::vector<std::string> list;
    if (!sequencer) return list;
    snd_seq_query_subscribe_t* query;
    snd_seq_query_subscribe_alloca(&query);
    // Rooted at rz's own port and asking for write subscriptions, the query lists the senders
    // connected to it; client and port are narrowed to the address's byte fields.
    snd_seq_addr_t root{static_cast<unsigned char>(snd_seq_client_id(sequencer)), static_cast<unsigned char>(port)};
    snd_seq_query_subscribe_set_root(query, &root);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_WRITE);
    snd_seq_query_subscribe_set_index(query, 0);
    // Each call fills in the subscriber at the current index and fails past the last one, so the
    // index rises by one each round until then.
    while (snd_seq_query_port_subscribers(sequencer, query) >= 0) {
        const snd_seq_addr_t* from = snd_seq_query_subscribe_get_addr(query);
        list.push_back(addressText(from->client, from->port));
        snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
    }
    return list;
}

bool AlsaSequencer::listSources(std::ostream& out) {
    snd_seq_t* lister = nullptr;
    // Listing works without start; if the sequencer cannot be opened nothing is printed, not even
    // the heading.
    if (snd_seq_open(&lister, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return false;
    out << "ALSA MIDI sources:\n";
    forEachPort(lister, snd_seq_client_id(lister), [&](snd_seq_client_info_t* client, snd_seq_port_info_t* info) {
        if (!isMidiSource(info)) return;
        out << "  " << addressText(snd_seq_port_info_get_client(info), snd_seq_port_info_get_port(info)) << "  "
            << snd_seq_client_info_get_name(client) << ": " << snd_seq_port_info_get_name(info)
            << ((snd_seq_port_info_get_type(info) & SND_SEQ_PORT_TYPE_HARDWARE) ? " (hardware)" : "") << "\n";
    });
    snd_seq_close(lister);
    return true;
}

}  // namespace rzstandalone
