// How a factory performance is auditioned, as a new user tries it: a held chord for sustained
// sounds, a short phrase in its own register for plucks, basses, keys and bells, one pass of the
// pattern for the sequenced ones; and the chords that check its headroom.
#pragma once

#include <vector>

#include "tools/factory_bank/audition_measure.h"
#include "tools/factory_bank/factory_designs.h"

namespace factory {

inline constexpr int kAuditionRate = 48000;

// Notes held together for a time, then released and followed by a tail; strummed 10 ms apart.
std::vector<float> playChord(int designIndex, const std::vector<int>& notes, double holdSeconds,
                             double tailSeconds);

// The design's audition (by its kind).
std::vector<float> playAudition(int designIndex);

// What the table of the bank reports for one performance.
struct AuditionReport {
    AuditionNumbers audition;  // loudness, DC and low share of the audition
    double chordPeakDb = 0.0;  // C4, E4, G4 held
    double sixPeakDb = 0.0;    // C3, E3, G3, C4, E4, G4 held
    double sixClipped = 0.0;   // share of the six-note chord's samples in the clipper
    double dc = 0.0;           // the larger of the audition's and the six-note chord's
    double lowShare = 0.0;     // likewise
};

AuditionReport auditionReport(int designIndex);

}  // namespace factory
