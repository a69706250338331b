#pragma once
// The instrument's 53 parameters: their indices, the table that initialises them and the display
// functions that show them in decibels, pan ratio, tuning cents and filter frequency.

#include "IPlugParameter.h"
#include "wdlstring.h"

// Parameter indices: the position in the plug-in's parameter array, used as host identifier,
// state-chunk order and MIDI-learn key.
enum EParams {
    kVolumePercussive = 0,
    kVolumeEnsemble,
    kPanPercussive,
    kPanEnsemble,
    kTotalTune,
    kTuneA,
    kTuneB,
    kOctaveUp,
    kBrassFc,
    kElectricPianoKeyClick,
    kTonePercussive,
    kToneEnsemble,
    kPercSustain,
    kPercElectricPiano,
    kPercClavi,
    kPercPiano,
    kPercHarmonics,
    kPercTremolo,
    kPercTremoloSpeed,
    kPercDecay,
    kEnsBrass,
    kEnsOrgan,
    kEnsVibratoOff,
    kEnsChorus,
    kEnsStrings1,
    kEnsStrings2,
    kEnsARVariable,
    kEnsAttack,
    kEnsRelease,
    kChorusPhasePercussive,
    kChorusPhaseEnsemble,
    kVolumeElectricPiano,
    kVolumeClavi,
    kVolumePiano,
    kVolumeHarmonics,
    kVolumeBrass,
    kVolumeOrgan,
    kVolumeChorus,
    kVolumeStrings1,
    kVolumeStrings2,
    kPitchBend,
    kModWheel,
    kVelocity,
    kBrassPeak,
    kBrassEGIntensity,
    kBrassAttack,
    kBrassDecay,
    kVibratoSpeed,
    kVibratoChorusDepth,
    kVibratoStringsDepth,
    kChorusPhaseSpeed,
    kChorusPhaseDepth,
    kChorusPhaseXStereo,
    kNumParams
};
static_assert(kNumParams == 53, "the instrument has 53 parameters");

// Display functions: each replaces the built-in formatting of the parameters it is attached to.
// A gain factor in decibels with one decimal, "-oo" for silence.
void setDisplayTextForDB(double value, WDL_String& display);
// A pan position 0..1 as "left:right" percentages, "50:50" in the middle.
void setDisplayTextForPan(double value, WDL_String& display);
// A tuning offset -1..1 as -50..50 cents.
void setDisplayTextForTune(double value, WDL_String& display);
// A brass filter position 0..1 as the whole Hz of its cutoff pitch.
void setDisplayTextForFrequency(double value, WDL_String& display);

// Initialises one parameter from its row of the table: the Init operation of its kind with the
// row's name, range, default, step and shape, and its display function or texts. An index outside
// 0..kNumParams-1 leaves the parameter untouched.
void initParameterFromTable(iplug::IParam& param, int index);
