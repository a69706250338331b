#pragma once
// Parameter changes for one processing block: one queue of (sample offset, value) points per
// parameter. Storage is reserved at construction; nothing grows afterwards.

#include <vector>

#include "host/unknown.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace rzhost {

class ParameterValueQueue final : public ValueObject<Steinberg::Vst::IParamValueQueue> {
public:
    static constexpr Steinberg::int32 kDefaultPointCapacity = 64;

    explicit ParameterValueQueue(Steinberg::int32 pointCapacity = kDefaultPointCapacity);

    // Starts the queue over for another parameter.
    void reset(Steinberg::Vst::ParamID id);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameterId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    // Keeps the points ordered by sample offset; a point at an offset that already has one
    // replaces its value. Fails with kResultFalse when the queue is full.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };

    Steinberg::Vst::ParamID parameterId = 0;
    std::vector<Point> points;
    std::size_t capacity;
};

class ParameterChanges final : public ValueObject<Steinberg::Vst::IParameterChanges> {
public:
    static constexpr Steinberg::int32 kDefaultQueueCapacity = 256;

    explicit ParameterChanges(Steinberg::int32 queueCapacity = kDefaultQueueCapacity,
                              Steinberg::int32 pointCapacity = ParameterValueQueue::kDefaultPointCapacity);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return used; }
    // Null for an index outside the used queues.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // The queue of this parameter, a new one if it has none yet; null when every queue is taken.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    // Adds one point to the queue of `id`.
    Steinberg::tresult addChange(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                                 Steinberg::Vst::ParamValue value);
    void clear() { used = 0; }

private:
    std::vector<ParameterValueQueue> queues;
    Steinberg::int32 used = 0;
};

}  // namespace rzhost
