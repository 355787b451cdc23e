// Writes the factory performances into a folder (assets/factory in the source tree):
//   make_factory_bank FOLDER
// With --report it also plays each one (its sequence, or its preview note and a chord) and
// prints its peak and RMS levels and spectral centroid, to check the levels while designing.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/patch_file.h"
#include "tools/factory_bank/factory_designs.h"

namespace {

constexpr int kRate = 48000;

struct Levels {
    float peak = 0.0f;
    double rms = 0.0;
    double centroid = 0.0;
};

// Peak and RMS of both channels, and the centroid of the left channel's spectrum (a direct DFT
// over 1024-sample frames, every 16th frame, weighted by power).
Levels measure(const std::vector<float>& stereo) {
    Levels levels;
    double sum = 0.0;
    for (const float sample : stereo) {
        levels.peak = std::max(levels.peak, std::fabs(sample));
        sum += double(sample) * sample;
    }
    levels.rms = std::sqrt(sum / double(std::max<std::size_t>(stereo.size(), 1)));
    const std::size_t frame = 1024;
    double weighted = 0.0;
    double total = 0.0;
    for (std::size_t start = 0; start + 2 * frame <= stereo.size(); start += 16 * frame) {
        for (std::size_t bin = 1; bin < frame / 2; ++bin) {
            double re = 0.0;
            double im = 0.0;
            for (std::size_t i = 0; i < frame; ++i) {
                const double phase = 2.0 * M_PI * double(bin) * double(i) / double(frame);
                re += stereo[start + 2 * i] * std::cos(phase);
                im += stereo[start + 2 * i] * std::sin(phase);
            }
            const double power = re * re + im * im;
            weighted += power * double(bin) * kRate / double(frame);
            total += power;
        }
    }
    levels.centroid = total > 0.0 ? weighted / total : 0.0;
    return levels;
}

std::vector<float> play(audio::VirtualAnalogSynth& synth, const std::vector<int>& chord,
                        double holdSeconds, double tailSeconds) {
    std::vector<float> out;
    std::vector<float> block(2 * 256);
    auto run = [&](double seconds) {
        for (long frames = long(seconds * kRate); frames > 0; frames -= 256) {
            synth.render(block.data(), 256);
            out.insert(out.end(), block.begin(), block.end());
        }
    };
    if (chord.empty()) {
        synth.setSequencerRunning(true);
        run(2.0 * synth.sequenceLength * 15.0 / synth.tempo);
        synth.setSequencerRunning(false);
    } else {
        // Strummed, 15 ms apart, as hands play a chord.
        for (const int note : chord) {
            synth.noteOn(note, 100);
            run(0.015);
        }
        run(holdSeconds);
        for (const int note : chord)
            synth.noteOff(note);
    }
    run(tailSeconds);
    return out;
}

bool hasSequence(const audio::VirtualAnalogSynth& synth) {
    for (int step = 0; step < synth.sequenceLength; ++step)
        if (synth.sequenceStep(step).note >= 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool report = false;
    std::filesystem::path folder;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--report") {
            report = true;
        } else {
            folder = argument;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: make_factory_bank [--report] FOLDER\n");
        return 2;
    }
    auto contents = std::make_unique<formats::PatchContents>();
    for (int index = 0; index < factory::designCount(); ++index) {
        const factory::Design& design = factory::design(index);
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
        factory::buildDesign(index, *synth);
        formats::capturePatch(*synth, design.name, *contents);
        const std::filesystem::path path = folder / (std::string(design.fileStem) + ".kva");
        if (!formats::writePatchFile(path, *contents)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        if (!report) continue;
        const bool sequence = hasSequence(*synth);
        const Levels note = measure(
            play(*synth, sequence ? std::vector<int>{} : std::vector<int>{design.previewNote}, 1.5,
                 2.5));
        std::printf("%-20s %s peak %.3f rms %.3f centroid %5.0f Hz", design.name,
                    sequence ? "seq " : "note", note.peak, note.rms, note.centroid);
        if (!sequence) {
            auto fresh = std::make_unique<audio::VirtualAnalogSynth>(kRate);
            factory::buildDesign(index, *fresh);
            const int root = design.previewNote;
            const Levels chord =
                measure(play(*fresh, {root - 12, root, root + 4, root + 7}, 1.5, 2.5));
            std::printf("  chord peak %.3f rms %.3f", chord.peak, chord.rms);
        }
        std::printf("\n");
    }
    return 0;
}
