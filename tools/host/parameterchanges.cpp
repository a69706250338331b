/*
 * Implements the fixed-capacity parameter queues that a plug-in reads during one block and may
 * write back. ParameterChanges hands out its preallocated ParameterValueQueue objects in order and
 * counts the taken ones in `used`. Each queue keeps its points sorted by sample offset and refuses
 * a new offset once its reserved capacity is full. clear() only resets the count, and a queue is
 * reset for its new parameter when it is handed out again, so storage is neither freed nor grown
 * between blocks.
 */
#include "host/parameterchanges.h"

#include <algorithm>

namespace rzhost {

using namespace Steinberg;

ParameterValueQueue::ParameterValueQueue(int32 pointCapacity)
    : capacity(static_cast<std::size_t>(std::max(pointCapacity, 0))) {
    points.reserve(capacity);
}

void ParameterValueQueue::reset(Vst::ParamID id) {
    parameterId = id;
    points.clear();
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points[index].offset;
    value = points[index].value;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
    // lower_bound finds the first point whose offset is not below the new one. With offsets 0, 64
    // and 128, a new 64 gets index 1 and replaces that value, while 100 gets index 2 and is
    // inserted before 128.
    const auto at = std::lower_bound(points.begin(), points.end(), sampleOffset,
                                     [](const Point& point, int32 offset) { return point.offset < offset; });
    index = static_cast<int32>(at - points.begin());
    if (at != points.end() && at->offset == sampleOffset) {
        at->value = value;
        return kResultOk;
    }
    // The full check comes after the replace case, so a full queue still accepts a new value at an
    // offset it already holds.
    if (points.size() == capacity) return kResultFalse;
    points.insert(at, {sampleOffset, value});
    return kResultOk;
}

ParameterChanges::ParameterChanges(int32 queueCapacity, int32 pointCapacity) {
    // Built one by one: a copied queue would not keep its reserved storage.
    const auto count = static_cast<std::size_t>(std::max(queueCapacity, 0));
    queues.reserve(count);
    for (std::size_t i = 0; i < count; ++i) queues.emplace_back(pointCapacity);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    return index >= 0 && index < used ? &queues[index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    // A linear search over the used queues keeps one queue per parameter within a block.
    for (index = 0; index < used; ++index)
        if (queues[index].getParameterId() == id) return &queues[index];
    if (used == static_cast<int32>(queues.size())) {
        index = -1;
        return nullptr;
    }
    index = used++;
    queues[index].reset(id);
    return &queues[index];
}

tresult ParameterChanges::addChange(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
    int32 queueIndex = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, queueIndex);
    if (!queue) return kResultFalse;
    int32 pointIndex = 0;
    return queue->addPoint(sampleOffset, value, pointIndex);
}

}  // namespace rzhost
