#pragma once
// The host's end of parameter edits: records every begin, perform and end edit and every restart
// request, with the thread that made it. Plug-ins call it from the audio thread too (learned MIDI
// controllers), so records go into storage reserved up front, under a short lock.

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "host/unknown.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace rzhost {

class ComponentHandler : public SharedObject<Steinberg::Vst::IComponentHandler> {
public:
    enum class EditKind { Begin, Perform, End };

    struct Edit {
        EditKind kind;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;  // only meaningful for Perform
        std::thread::id thread;
    };

    struct Restart {
        Steinberg::int32 flags;
        std::thread::id thread;
        bool operator==(const Restart& other) const { return flags == other.flags && thread == other.thread; }
    };

    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit ComponentHandler(std::size_t capacity = kDefaultCapacity);

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // Copies of what was recorded so far, in call order.
    std::vector<Edit> edits() const;
    std::vector<Restart> restarts() const;
    // Calls that found the record full and were answered with kResultFalse.
    std::size_t droppedCount() const;
    void clear();

private:
    Steinberg::tresult record(const Edit& edit);

    const std::size_t capacity;
    mutable std::mutex lock;
    std::vector<Edit> editRecord;
    std::vector<Restart> restartRecord;
    std::size_t dropped = 0;
};

}  // namespace rzhost
