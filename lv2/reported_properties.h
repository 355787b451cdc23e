// The properties the plugin reports besides its parameters, as its description declares them:
// the sequencer's, a patch slot's result and the performance's name, each with the type of value
// it is told with, its range where it is a number, and its unit. Those told as a single value are
// the plugin's readable parameters (patch:readable), which a host may show; those told as a vector
// of numbers (the steps' notes and locks and a slot's result, for the editor) are described as
// properties only, for hosts have no way to show a vector and say so of every one offered them.
#pragma once

#include "audio/va_parameter.h"
#include "lv2/plugin_uris.h"
#include "plugin/sequence_edit.h"

namespace lv2 {

enum class ReportedType { Bool, Int, Double, String, IntVector };

// A unit of the plugin's own, for counts that LV2's units do not name.
struct ReportUnit {
    const char* uri;
    const char* name;  // its label and its symbol
};

inline constexpr ReportUnit kStepUnit = {"urn:kelo:va#step", "step"};
inline constexpr ReportUnit kLaneUnit = {"urn:kelo:va#lane", "lane"};
inline constexpr const ReportUnit* kReportUnits[] = {&kStepUnit, &kLaneUnit};

inline constexpr const char* kBeatsPerMinuteUnit = "http://lv2plug.in/ns/extensions/units#bpm";

struct ReportedProperty {
    const char* uri;
    const char* label;
    ReportedType type;
    double minimum;  // a whole or real number's; unused for the others
    double maximum;
    const char* unit;  // its URI; null where none applies (a switch, a name, a vector)
    const char* comment;

    bool readable() const { return type != ReportedType::IntVector; }
};

// A pattern is one to four pages of 16 steps.
inline constexpr int kShortestPattern = 16;
inline constexpr int kLastStep = audio::kSequenceStepCount - 1;

inline constexpr ReportedProperty kReportedProperties[] = {
    {kRunningUri, "Pattern Running", ReportedType::Bool, 0, 0, nullptr,
     "Whether the pattern plays."},
    {kPlayingStepUri, "Playing Step", ReportedType::Int, -1, kLastStep, kStepUnit.uri,
     "The step playing, counted from 0; -1 when none plays."},
    {kSequenceLengthUri, "Pattern Length", ReportedType::Int, kShortestPattern,
     audio::kSequenceStepCount, kStepUnit.uri, "The pattern's length in steps."},
    {kSequenceNotesUri, "Step Notes", ReportedType::IntVector, 0, 0, nullptr,
     "The MIDI note of each of the 64 steps, -1 for a rest."},
    {kRecordStepUri, "Record Step", ReportedType::Int, -1, kLastStep, kStepUnit.uri,
     "The step a recorded note goes onto next, counted from 0; -1 when not recording."},
    {kStepLocksUri, "Step Locks", ReportedType::IntVector, 0, 0, nullptr,
     "How many parameters each of the 64 steps locks."},
    {kMotionLanesUri, "Motion Lanes", ReportedType::Int, 0, audio::kParameterCount, kLaneUnit.uri,
     "How many parameters have recorded motion."},
    {kTempoUri, "Pattern Tempo", ReportedType::Double, plugin::SequenceEdit::kLowestTempo / 100.0,
     plugin::SequenceEdit::kHighestTempo / 100.0, kBeatsPerMinuteUnit,
     "The tempo the pattern plays at: the song's while it leads, else the performance's own."},
    {kSlotResultUri, "Patch Slot Result", ReportedType::IntVector, 0, 0, nullptr,
     "What came of the editor's patch slot request: its action (1 load, 2 save), its slot "
     "(0 to 15) and 1 when done, 0 when not."},
    {kEditsPlayedUri, "Editor Edits Played", ReportedType::IntVector, 0, 0, nullptr,
     "For the editor: the number of its newest knob change the plugin has played, 0 for none, "
     "for each parameter in the order of the ports."},
    {kPerformanceNameUri, "Performance Name", ReportedType::String, 0, 0, nullptr,
     "The name of the performance that plays, at most 22 characters."},
};

}  // namespace lv2
