/*
 * Records what a plug-in reports through its handler: beginEdit, performEdit and endEdit each
 * build one Edit stamped with the calling thread and pass it to record, while restartComponent
 * appends to a separate record. Both records share one mutex, one capacity and one dropped count;
 * readers get copies taken under that lock, and clear empties both and resets the count.
 */
#include "host/componenthandler.h"

namespace rzhost {

using namespace Steinberg;

ComponentHandler::ComponentHandler(std::size_t recordCapacity) : capacity(recordCapacity) {
    editRecord.reserve(capacity);
    restartRecord.reserve(capacity);
}

tresult ComponentHandler::record(const Edit& edit) {
    const std::lock_guard<std::mutex> guard(lock);
    // The vectors were reserved to capacity, so refusing at capacity means push_back never
    // reallocates while the lock is held; the two records fill independently but add to one
    // dropped count.
    if (editRecord.size() == capacity) {
        ++dropped;
        return kResultFalse;
    }
    editRecord.push_back(edit);
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id) {
    return record({EditKind::Begin, id, 0.0, std::this_thread::get_id()});
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
    return record({EditKind::Perform, id, value, std::this_thread::get_id()});
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id) {
    return record({EditKind::End, id, 0.0, std::this_thread::get_id()});
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
    const std::lock_guard<std::mutex> guard(lock);
    if (restartRecord.size() == capacity) {
        ++dropped;
        return kResultFalse;
    }
    restartRecord.push_back({flags, std::this_thread::get_id()});
    return kResultOk;
}

std::vector<ComponentHandler::Edit> ComponentHandler::edits() const {
    const std::lock_guard<std::mutex> guard(lock);
    return editRecord;
}

std::vector<ComponentHandler::Restart> ComponentHandler::restarts() const {
    const std::lock_guard<std::mutex> guard(lock);
    return restartRecord;
}

std::size_t ComponentHandler::droppedCount() const {
    const std::lock_guard<std::mutex> guard(lock);
    return dropped;
}

void ComponentHandler::clear() {
    const std::lock_guard<std::mutex> guard(lock);
    editRecord.clear();
    restartRecord.clear();
    dropped = 0;
}

}  // namespace rzhost
