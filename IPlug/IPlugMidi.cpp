/*
 * Provides the names that hosts show for MIDI control-change numbers. A table of 128 fixed-size
 * strings is first filled with generic numbered names, and then the controllers that have a name
 * of their own are overwritten. The table is a function-local static of CCNameStr, so it is built
 * on that function's first call and reused afterwards.
 */
#include "IPlugMidi.h"

#include <array>
#include <cstdio>

namespace iplug {
namespace {

constexpr int kNumControllers = 128;

// Controllers without a name of their own are called "Contr. N".
struct ControllerNames {
    // Sixteen bytes hold the longest names here, such as "SoundCont 10" or "Contr. 127", with
    // their terminators.
    std::array<char[16], kNumControllers> names{};

    ControllerNames() {
        // Every slot gets the generic name first, so a number missing from the list below, such as
        // 3, stays "Contr. 3".
        for (int i = 0; i < kNumControllers; ++i) std::snprintf(names[i], sizeof names[i], "Contr. %d", i);
        // clang-format off
        static const struct { int number; const char* name; } kNamed[] = {
            {0, "BankSel.MSB"}, {1, "Modulation"}, {2, "BreathCtrl"}, {4, "Foot Ctrl"}, {5, "Porta.Time"},
            {6, "DataEntMSB"}, {7, "MainVolume"}, {8, "Balance"}, {10, "Pan"}, {11, "Expression"},
            {12, "FXControl1"}, {13, "FXControl2"}, {16, "Gen.Purp.1"}, {17, "Gen.Purp.2"},
            {18, "Gen.Purp.3"}, {19, "Gen.Purp.4"}, {32, "BankSel.LSB"}, {33, "Modul. LSB"},
            {34, "BrthCt LSB"}, {36, "FootCt LSB"}, {37, "Port.T LSB"}, {38, "DataEntLSB"},
            {39, "MainVolLSB"}, {40, "BalanceLSB"}, {42, "Pan LSB"}, {43, "Expr. LSB"},
            {48, "Gen.P.1LSB"}, {49, "Gen.P.2LSB"}, {50, "Gen.P.3LSB"}, {51, "Gen.P.4LSB"},
            {64, "Damper Ped"}, {65, "Porta. Ped"}, {66, "Sostenuto "}, {67, "Soft Pedal"},
            {68, "Legato Sw"}, {69, "Hold 2"}, {70, "SoundCont 1"}, {71, "SoundCont 2"},
            {72, "SoundCont 3"}, {73, "SoundCont 4"}, {74, "SoundCont 5"}, {75, "SoundCont 6"},
            {76, "SoundCont 7"}, {77, "SoundCont 8"}, {78, "SoundCont 9"}, {79, "SoundCont 10"},
            {80, "Gen.Purp.5"}, {81, "Gen.Purp.6"}, {82, "Gen.Purp.7"}, {83, "Gen.Purp.8"},
            {84, "Portamento"}, {91, "FX 1 Depth"}, {92, "FX 2 Depth"}, {93, "FX 3 Depth"},
            {94, "FX 4 Depth"}, {95, "FX 5 Depth"}, {96, "Data Incr"}, {97, "Data Decr"},
            {98, "Non-RegLSB"}, {99, "Non-RegMSB"}, {100, "Reg LSB"}, {101, "Reg MSB"},
            {121, "Reset Ctrl"}, {122, "Local Ctrl"}, {123, "AllNoteOff"}, {124, "OmniModOff"},
            {125, "OmniModeOn"}, {126, "MonoModeOn"}, {127, "PolyModeOn"},
        };
        // clang-format on
        for (const auto& entry : kNamed) std::snprintf(names[entry.number], sizeof names[0], "%s", entry.name);
    }
};

}  // namespace

const char* IMidiMsg::CCNameStr(int controller) noexcept {
    // A function-local static is initialised exactly once, and since C++11 the initialisation is
    // thread-safe, so concurrent first callers all see the finished table.
    static const ControllerNames table;
    // Negative and too-large numbers return an empty string instead of indexing past the table.
    if (controller < 0 || controller >= kNumControllers) return "";
    return table.names[controller];
}

}  // namespace iplug
