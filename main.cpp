// Kelo VA entry point. The window and audio device arrive with the application shell; until then
// the program renders one bar of a chord through the engine and reports its level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/virtual_analog_synth.h"

int main() {
    constexpr int kSampleRate = 48000;
    audio::VirtualAnalogSynth synth(kSampleRate);
    for (int note : {48, 55, 60, 64, 67})
        synth.noteOn(note, 100);
    std::vector<float> buffer(2 * kSampleRate);
    synth.render(buffer.data(), kSampleRate);
    float peak = 0.0f;
    for (float sample : buffer)
        peak = std::max(peak, std::fabs(sample));
    std::printf("Kelo VA 0.4.1: engine rendered 1 s of a five-note chord, peak %.3f\n", peak);
    return 0;
}
