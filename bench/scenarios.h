#pragma once
// The loads the benchmarks measure: every register with tremolo and both chorus switches, and a
// number of held keys, at 48 kHz in blocks of 512 frames.

#include <initializer_list>
#include <vector>

#include "rz_fixture.h"

namespace rzbench {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLowestKey = 36;

inline void switchOn(rztest::Instrument& inst, std::initializer_list<int> params) {
    for (int p : params) inst.set(p, 1);
}

// Every register, tremolo and both chorus switches; vibrato stays on (its default).
inline void fullVoicing(rztest::Instrument& inst) {
    switchOn(inst, {kPercElectricPiano, kPercClavi, kPercPiano, kPercHarmonics, kEnsBrass, kEnsOrgan, kEnsChorus,
                    kEnsStrings1, kEnsStrings2});
    switchOn(inst, {kPercTremolo, kChorusPhasePercussive, kChorusPhaseEnsemble});
    inst.set(kElectricPianoKeyClick, 0.5);
}

// `count` keys from the lowest up, held through four blocks so that every attack has ended.
inline void holdKeys(rztest::Instrument& inst, int count) {
    std::vector<rztest::Event> events;
    for (int i = 0; i < count; ++i) events.push_back(rztest::noteOn(i, kLowestKey + i));
    inst.render(kBlock * 4, kBlock, events);
}

}  // namespace rzbench
