// The factory performances: the bank in the tree is the one the designs make, every file loads
// and sounds (its sequence rendered as the command line does, or a note), within the output's
// range, and no two of them sound alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "cli/performance_render.h"
#include "formats/patch_file.h"
#include "tools/factory_bank/audition.h"
#include "tools/factory_bank/factory_designs.h"

namespace {

namespace fs = std::filesystem;
using factory::fft;
constexpr int kRate = 48000;
// Distance (dB, see voiceDistance) below which two performances count as one voice.
constexpr double kDistinctVoices = 10.0;

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

fs::path bankFile(int index) {
    return fs::path(KELO_FACTORY_DIR) / (std::string(factory::design(index).fileStem) + ".kva");
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kelo-factory-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    const fs::path& path() const { return folder; }

private:
    fs::path folder;
};

// A 24-bit stereo WAV as interleaved floats, and its rate.
std::vector<float> readWave(const fs::path& path, int& rate) {
    const std::string bytes = fileText(path);
    std::vector<float> samples;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return samples;
    rate = std::uint8_t(bytes[24]) | std::uint8_t(bytes[25]) << 8 | std::uint8_t(bytes[26]) << 16;
    for (std::size_t at = 44; at + 3 <= bytes.size(); at += 3) {
        std::int32_t code = std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
                            std::uint8_t(bytes[at + 2]) << 16;
        if (code & 0x800000) code -= 0x1000000;
        samples.push_back(float(code) / 8388607.0f);
    }
    return samples;
}

bool hasSequence(const audio::VirtualAnalogSynth& synth) {
    for (int step = 0; step < synth.sequenceLength; ++step)
        if (synth.sequenceStep(step).note >= 0) return true;
    return false;
}

// What a performance sounds like: its sequence through the command line's renderer, or its
// preview note held for a second and released.
std::vector<float> sound(int index, const fs::path& scratch) {
    auto contents = std::make_unique<formats::PatchContents>();
    if (formats::readPatchFile(bankFile(index), *contents) != formats::PatchReadResult::Loaded) {
        return {};
    }
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
    std::string name;
    formats::applyPatch(*contents, *synth, name);
    if (hasSequence(*synth)) {
        cli::RenderRequest request;
        request.input = bankFile(index);
        request.output = scratch / "sequence.wav";
        request.loops = 1;
        request.rate = kRate;
        if (cli::renderPerformance(request).result != cli::RenderResult::Rendered) return {};
        int rate = 0;
        return readWave(request.output, rate);
    }
    std::vector<float> out(2 * 2 * kRate);
    synth->noteOn(factory::design(index).previewNote, 100);
    synth->render(out.data(), kRate);
    synth->noteOff(factory::design(index).previewNote);
    synth->render(out.data() + 2 * kRate, kRate);
    return out;
}

// The left channel's power in third-octave bands from 31.5 Hz to 16 kHz, in dB relative to the
// whole, averaged over Hann-windowed frames: the shape of the spectrum, whatever the level.
std::vector<double> bandSpectrum(const std::vector<float>& stereo) {
    constexpr std::size_t kFrame = 4096;
    std::vector<double> power(kFrame / 2, 0.0);
    for (std::size_t start = 0; 2 * (start + kFrame) <= stereo.size(); start += kFrame) {
        std::vector<std::complex<double>> frame(kFrame);
        for (std::size_t i = 0; i < kFrame; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kFrame));
            frame[i] = window * stereo[2 * (start + i)];
        }
        fft(frame);
        for (std::size_t bin = 0; bin < kFrame / 2; ++bin)
            power[bin] += std::norm(frame[bin]);
    }
    std::vector<double> bands;
    double total = 1e-30;
    for (double centre = 31.5; centre <= 16000.0; centre *= std::pow(2.0, 1.0 / 3.0)) {
        const double low = centre * std::pow(2.0, -1.0 / 6.0);
        const double high = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (std::size_t bin = 1; bin < kFrame / 2; ++bin) {
            const double hz = double(bin) * kRate / double(kFrame);
            if (hz >= low && hz < high) sum += power[bin];
        }
        bands.push_back(sum);
        total += sum;
    }
    for (double& band : bands)
        band = 10.0 * std::log10(band / total + 1e-9);  // floor at -90 dB
    return bands;
}

double spectralDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t band = 0; band < a.size(); ++band)
        sum += (a[band] - b[band]) * (a[band] - b[band]);
    return std::sqrt(sum / double(a.size()));
}

// The level of 20 ms frames of a take, in dB below its loudest frame (floored at -60): the
// shape of the envelope, whatever the level.
std::vector<double> envelopeShape(const std::vector<float>& stereo) {
    constexpr std::size_t kFrame = kRate / 50;
    std::vector<double> levels;
    for (std::size_t start = 0; 2 * (start + kFrame) <= stereo.size(); start += kFrame) {
        double sum = 1e-12;
        for (std::size_t i = 2 * start; i < 2 * (start + kFrame); ++i)
            sum += double(stereo[i]) * stereo[i];
        levels.push_back(10.0 * std::log10(sum / kFrame));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    for (double& level : levels)
        level = std::max(level - loudest, -60.0);
    return levels;
}

// How far apart two performances are as voices: each plays C4 for 0.6 s from the keys, and the
// distance is the RMS difference of their band spectra plus half that of their envelopes (dB).
struct Voicing {
    std::vector<double> spectrum;
    std::vector<double> envelope;
};

Voicing voicing(int index) {
    const std::vector<float> take = factory::playChord(index, {60}, 0.6, 0.9);
    return {bandSpectrum(take), envelopeShape(take)};
}

double voiceDistance(const Voicing& a, const Voicing& b) {
    return spectralDistance(a.spectrum, b.spectrum) +
           0.5 * spectralDistance(a.envelope, b.envelope);
}

TEST(FactoryBank, TheBankInTheTreeIsWhatTheDesignsMake) {
    auto contents = std::make_unique<formats::PatchContents>();
    for (int index = 0; index < factory::designCount(); ++index) {
        SCOPED_TRACE(factory::design(index).fileStem);
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
        factory::buildDesign(index, *synth);
        formats::capturePatch(*synth, factory::design(index).name, *contents);
        std::ostringstream made;
        formats::writePatch(made, *contents);
        EXPECT_EQ(fileText(bankFile(index)), made.str())
            << "run make_factory_bank assets/factory after changing a design";
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(KELO_FACTORY_DIR))
        files += entry.path().extension() == ".kva";
    EXPECT_EQ(files, 16);
    EXPECT_EQ(factory::designCount(), 16);
}

TEST(FactoryBank, EveryPerformanceLoadsAndSoundsAndNoTwoSoundAlike) {
    ScratchFolder scratch;
    std::vector<std::vector<double>> spectra;
    int sequences = 0;
    auto contents = std::make_unique<formats::PatchContents>();
    for (int index = 0; index < factory::designCount(); ++index) {
        const factory::Design& design = factory::design(index);
        SCOPED_TRACE(design.name);
        ASSERT_EQ(formats::readPatchFile(bankFile(index), *contents),
                  formats::PatchReadResult::Loaded);
        EXPECT_EQ(contents->name, design.name);
        EXPECT_EQ(formats::readPatchNameFromFile(bankFile(index)), design.name);

        const std::vector<float> out = sound(index, scratch.path());
        ASSERT_GT(out.size(), std::size_t(2 * kRate));
        double sum = 0.0;
        float peak = 0.0f;
        for (const float sample : out) {
            ASSERT_TRUE(std::isfinite(sample));
            sum += double(sample) * sample;
            peak = std::max(peak, std::fabs(sample));
        }
        const double rms = std::sqrt(sum / double(out.size()));
        EXPECT_GT(rms, 0.02) << "too quiet";  // about -34 dBFS over the whole take
        // A single note or line stays below the soft clipper's knee: headroom for chords.
        EXPECT_LT(peak, 0.82f) << "too loud";

        auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
        std::string name;
        formats::applyPatch(*contents, *synth, name);
        if (hasSequence(*synth)) {
            ++sequences;
            int locks = 0;
            for (int step = 0; step < synth->sequenceLength; ++step) {
                for (const float lock : synth->sequenceStep(step).locks)
                    locks += lock >= 0.0f;
            }
            EXPECT_GE(locks, 2) << "a sequence shows locks that glide";
            EXPECT_GE(synth->motionLaneCount(), 1) << "a sequence shows recorded motion";
        }
        spectra.push_back(bandSpectrum(out));
    }
    EXPECT_GE(sequences, 4);

    double closest = 1e9;
    for (std::size_t a = 0; a < spectra.size(); ++a) {
        for (std::size_t b = a + 1; b < spectra.size(); ++b) {
            const double distance = spectralDistance(spectra[a], spectra[b]);
            closest = std::min(closest, distance);
            EXPECT_GT(distance, 4.0) << factory::design(int(a)).name << " and "
                                     << factory::design(int(b)).name << " sound alike";
        }
    }
    RecordProperty("closest_spectral_distance_db", std::to_string(closest));
}

// Stricter than the takes above: every performance played the same way, a C4 from the keys, so
// that two sequences cannot differ only by their patterns while sharing one voice.
TEST(FactoryBank, NoTwoPerformancesAreTheSameVoice) {
    std::vector<Voicing> voicings;
    for (int index = 0; index < factory::designCount(); ++index)
        voicings.push_back(voicing(index));
    double closest = 1e9;
    for (std::size_t a = 0; a < voicings.size(); ++a) {
        for (std::size_t b = a + 1; b < voicings.size(); ++b) {
            const double distance = voiceDistance(voicings[a], voicings[b]);
            closest = std::min(closest, distance);
            EXPECT_GT(distance, kDistinctVoices)
                << factory::design(int(a)).name << " and " << factory::design(int(b)).name
                << " are one voice";
        }
    }
    RecordProperty("closest_voice_distance_db", std::to_string(closest));

    // Nor is one a copy of another with a knob or two turned.
    std::vector<std::vector<float>> settings;
    for (int index = 0; index < factory::designCount(); ++index) {
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
        factory::buildDesign(index, *synth);
        settings.emplace_back();
        for (int id = 0; id < int(audio::VaParameter::Count); ++id)
            settings.back().push_back(synth->parameterValue(audio::VaParameter(id)));
    }
    int fewest = int(audio::VaParameter::Count);
    for (std::size_t a = 0; a < settings.size(); ++a) {
        for (std::size_t b = a + 1; b < settings.size(); ++b) {
            int differing = 0;
            for (std::size_t id = 0; id < settings[a].size(); ++id)
                differing += std::fabs(settings[a][id] - settings[b][id]) > 0.005f;
            fewest = std::min(fewest, differing);
            EXPECT_GE(differing, 10)
                << factory::design(int(a)).name << " and " << factory::design(int(b)).name
                << " differ in too few settings";
        }
    }
    RecordProperty("fewest_differing_settings", std::to_string(fewest));
}

// Each performance auditioned as a user tries it (a held chord, a phrase in its register, or its
// sequence): loudness within 1.5 LU of the bank's median, a three-note chord at or below -3 dBFS,
// six notes at most lightly into the output clipper, no DC, almost nothing below 20 Hz.
TEST(FactoryBank, AuditionsAreMatchedInLoudnessWithHeadroomAndNoDc) {
    std::vector<factory::AuditionReport> reports;
    std::vector<double> loudness;
    for (int index = 0; index < factory::designCount(); ++index) {
        reports.push_back(factory::auditionReport(index));
        loudness.push_back(reports.back().audition.loudness);
    }
    std::sort(loudness.begin(), loudness.end());
    const double median = 0.5 * (loudness[loudness.size() / 2 - 1] + loudness[loudness.size() / 2]);
    EXPECT_GT(median, -23.0) << "the bank as a whole is too quiet";
    for (int index = 0; index < factory::designCount(); ++index) {
        SCOPED_TRACE(factory::design(index).name);
        const factory::AuditionReport& report = reports[std::size_t(index)];
        EXPECT_NEAR(report.audition.loudness, median, 1.5) << "LUFS";
        EXPECT_LE(report.chordPeakDb, -3.0) << "dBFS";
        EXPECT_LE(report.sixClipped, 0.01) << "share of samples above the clipper's knee";
        EXPECT_LT(report.dc, 1.0e-3);
        EXPECT_LT(report.lowShare, 0.02) << "share of the energy below 20 Hz";
    }
}

// What the README promises of a chord as a player strikes it: C4, E4 and G4 together at the
// computer keyboard's velocity (112), held, then let go, on each performance as its slot holds it.
TEST(FactoryBank, AChordStruckAtTheKeyboardsVelocityPeaksBelowAThirdOfADecibel) {
    double loudest = -100.0;
    for (const auto& entry : fs::directory_iterator(KELO_FACTORY_DIR)) {
        if (entry.path().extension() != ".kva") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
        auto contents = std::make_unique<formats::PatchContents>();
        ASSERT_EQ(formats::readPatchFile(entry.path(), *contents),
                  formats::PatchReadResult::Loaded);
        std::string name;
        formats::applyPatch(*contents, *synth, name);
        float peak = 0.0f;
        const auto play = [&](double seconds) {
            std::vector<float> block(2 * std::size_t(seconds * kRate));
            synth->render(block.data(), block.size() / 2);
            for (const float sample : block)
                peak = std::max(peak, std::fabs(sample));
        };
        for (const int note : {60, 64, 67})
            synth->noteOn(note, 112);
        play(2.0);
        for (const int note : {60, 64, 67})
            synth->noteOff(note);
        play(1.0);
        const double db = 20.0 * std::log10(double(peak));
        EXPECT_LT(db, -0.3);
        loudest = std::max(loudest, db);
    }
    RecordProperty("loudestChordPeakDb", std::to_string(loudest));
}

// The power spectrum of the left channel's first 2^15 samples, Hann-windowed.
std::vector<double> powerSpectrum(const std::vector<float>& stereo) {
    constexpr std::size_t kFrame = 1 << 15;
    std::vector<std::complex<double>> frame(kFrame);
    for (std::size_t i = 0; i < kFrame && 2 * i < stereo.size(); ++i)
        frame[i] = stereo[2 * i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kFrame));
    fft(frame);
    std::vector<double> power(kFrame / 2);
    for (std::size_t bin = 0; bin < kFrame / 2; ++bin)
        power[bin] = std::norm(frame[bin]);
    return power;
}

double binHz(std::size_t bin) {
    return double(bin) * kRate / double(1 << 15);
}

double loudestPeakHz(const std::vector<float>& stereo) {
    const std::vector<double> power = powerSpectrum(stereo);
    return binHz(std::size_t(std::max_element(power.begin(), power.end()) - power.begin()));
}

// The strongest spectral peaks of a take (within 20 dB of the loudest), in hertz.
std::vector<double> strongPeaks(const std::vector<float>& stereo) {
    const std::vector<double> power = powerSpectrum(stereo);
    const double loudest = *std::max_element(power.begin(), power.end());
    std::vector<double> peaks;
    for (std::size_t bin = 2; bin + 2 < power.size(); ++bin) {
        if (power[bin] > loudest * 0.01 && power[bin] >= power[bin - 1] &&
            power[bin] >= power[bin + 1]) {
            peaks.push_back(binHz(bin));
        }
    }
    return peaks;
}

TEST(FactoryBank, EachPerformanceIsTrueToItsName) {
    for (int index = 0; index < factory::designCount(); ++index) {
        const factory::Design& design = factory::design(index);
        SCOPED_TRACE(design.name);
        const std::string family = design.family;
        if (family == "Bass") {
            // From the lower row of the computer keyboard, whose first key is C3 (130.8 Hz): the
            // loudest partial lies an octave below it, where a bass sits.
            const std::vector<float> take = factory::playChord(index, {48}, 0.8, 0.0);
            EXPECT_LT(loudestPeakHz(take), 100.0) << "Hz";
        }
        if (family == "Bells") {
            // A bell's partials are not the harmonics of one note: some strong one lies well
            // between two of them.
            const std::vector<float> take = factory::playChord(index, {72}, 0.8, 0.0);
            const double f0 = 440.0 * std::pow(2.0, (72 - 69) / 12.0);
            double offHarmonic = 0.0;
            for (const double hz : strongPeaks(take))
                offHarmonic = std::max(offHarmonic, std::fabs(hz / f0 - std::round(hz / f0)));
            EXPECT_GT(offHarmonic, 0.2)
                << "the largest distance of a strong partial from a harmonic";
        }
        if (family == "Pluck") {
            // Still held, half a second after the attack it has died away by 20 dB or more.
            const std::vector<float> take = factory::playChord(index, {69}, 0.8, 0.0);
            const std::vector<double> envelope = envelopeShape(take);
            ASSERT_GT(envelope.size(), std::size_t(30));
            EXPECT_LT(envelope[25], -20.0) << "dB below the loudest moment, 0.5 s in";
            EXPECT_GT(*std::max_element(envelope.begin(), envelope.begin() + 3), -1.0)
                << "the loudest moment is the attack";
        }
    }
}

// The whistle is the filter ringing on its own, its cutoff following the keys: it plays in tune.
TEST(FactoryBank, TheSelfOscillatingFilterPlaysInTune) {
    int whistle = -1;
    for (int index = 0; index < factory::designCount(); ++index)
        if (std::string(factory::design(index).name) == "Filter Whistle") whistle = index;
    ASSERT_GE(whistle, 0);
    for (const int note : {60, 72}) {
        SCOPED_TRACE(note);
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(kRate);
        factory::buildDesign(whistle, *synth);
        EXPECT_EQ(synth->mixerLevel(0) + synth->mixerLevel(1), 0.0f) << "no oscillator sounds";
        std::vector<float> out(2 * kRate / 2);
        synth->noteOn(note, 100);
        synth->render(out.data(), kRate / 2);
        constexpr std::size_t kFrame = 16384;
        std::vector<std::complex<double>> frame(kFrame);
        synth->render(out.data(), kRate / 2);  // half a second in: the ring has settled
        std::vector<float> more(2 * kFrame);
        synth->render(more.data(), kFrame);
        for (std::size_t i = 0; i < kFrame; ++i)
            frame[i] = more[2 * i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kFrame));
        fft(frame);
        std::size_t best = 1;
        for (std::size_t bin = 1; bin < kFrame / 2; ++bin)
            if (std::norm(frame[bin]) > std::norm(frame[best])) best = bin;
        const double hz = double(best) * kRate / double(kFrame);
        const double expected = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        EXPECT_NEAR(hz / expected, 1.0, 0.015) << hz << " Hz";
    }
}

TEST(FactoryBank, ASequenceRendersItsPassesAndTailsAtTheRequestedRate) {
    ScratchFolder scratch;
    cli::RenderRequest request;
    request.input = bankFile(0);
    request.output = scratch.path() / "acid.wav";
    request.loops = 3;
    request.rate = 44100;
    const cli::RenderOutcome outcome = cli::renderPerformance(request);
    ASSERT_EQ(outcome.result, cli::RenderResult::Rendered) << outcome.message;
    // Three passes of 16 sixteenth notes at 126 BPM.
    EXPECT_EQ(outcome.patternFrames, std::uint64_t(std::ceil(3 * 16 * 44100.0 * 15.0 / 126.0)));
    EXPECT_GT(outcome.tailFrames, std::uint64_t(cli::kSilentTailSeconds * 44100));
    int rate = 0;
    const std::vector<float> samples = readWave(request.output, rate);
    EXPECT_EQ(rate, 44100);
    ASSERT_EQ(samples.size(), 2 * (outcome.patternFrames + outcome.tailFrames));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
    // Sound from the first step on, silence at the end of the tail.
    float start = 0.0f;
    for (std::size_t i = 0; i < 2 * 4410; ++i)
        start = std::max(start, std::fabs(samples[i]));
    EXPECT_GT(start, 0.05f);
    float end = 0.0f;
    for (std::size_t i = samples.size() - 2 * 11025; i < samples.size(); ++i)
        end = std::max(end, std::fabs(samples[i]));
    EXPECT_LT(end, 2.0e-5f);
}

TEST(FactoryBank, RenderingFailsCleanlyAndLeavesNoFile) {
    ScratchFolder scratch;
    std::ofstream(scratch.path() / "foreign.kva") << "KELO_VA_PATCH 9\nS 0 60 100\n";
    std::ofstream(scratch.path() / "garbage.kva") << std::string("\x01\x02\xff\x00zz", 6);
    {
        std::ofstream big(scratch.path() / "big.kva");
        big << "KELO_VA_PATCH 3\n" << std::string(formats::kMaxPatchFileBytes, ' ') << "\n";
    }
    ::mkfifo((scratch.path() / "pipe.kva").c_str(), 0600);
    std::ofstream(scratch.path() / "passwd") << "root:x:0:0:root:/root:/bin/bash\n"
                                                "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";
    {
        std::string noise(4096, '\0');
        std::uint32_t state = 7;
        for (char& c : noise) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        std::ofstream(scratch.path() / "noise.kva", std::ios::binary) << noise;
    }
    const std::string acid = fileText(bankFile(0));
    std::ofstream(scratch.path() / "damaged.kva")
        << acid.substr(0, acid.find("\nS 5 ") + 1) << "P 15 garbage\n"
        << acid.substr(acid.find("\nS 5 ") + 1);
    struct Case {
        fs::path input;
        fs::path output;
        cli::RenderResult result;
        std::string messagePart;
    };
    const fs::path out = scratch.path() / "out.wav";
    const Case cases[] = {
        {scratch.path() / "missing.kva", out, cli::RenderResult::Unreadable, "no such file"},
        {scratch.path() / "foreign.kva", out, cli::RenderResult::Damaged, "not a Kelo VA"},
        {scratch.path() / "garbage.kva", out, cli::RenderResult::Damaged, "not a patch file"},
        {scratch.path() / "passwd", out, cli::RenderResult::Damaged, "not a patch file"},
        {scratch.path() / "noise.kva", out, cli::RenderResult::Damaged, "not a patch file"},
        {scratch.path() / "damaged.kva", out, cli::RenderResult::Damaged, "damaged"},
        {scratch.path() / "big.kva", out, cli::RenderResult::Unreadable, "too large"},
        {scratch.path() / "pipe.kva", out, cli::RenderResult::Unreadable, "cannot read"},
        {scratch.path(), out, cli::RenderResult::Unreadable, "cannot read"},
        {bankFile(1), out, cli::RenderResult::NoSequence, "no sequence"},
        {bankFile(0), scratch.path() / "no" / "such" / "folder.wav", cli::RenderResult::WriteFailed,
         "cannot write"},
        {bankFile(0), bankFile(0), cli::RenderResult::WriteFailed, "over its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.string());
        cli::RenderRequest request;
        request.input = c.input;
        request.output = c.output;
        const cli::RenderOutcome outcome = cli::renderPerformance(request);
        EXPECT_EQ(outcome.result, c.result) << outcome.message;
        EXPECT_NE(outcome.message.find(c.messagePart), std::string::npos) << outcome.message;
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(fs::exists(bankFile(0)));
}

// `--render a.kva b.kva`: an existing file that is not a WAV is never replaced by the rendering;
// an earlier rendering, an empty file or a new name are written.
TEST(FactoryBank, RenderingOverwritesOnlyWavFiles) {
    ScratchFolder scratch;
    const fs::path patch = scratch.path() / "b.kva";
    fs::copy_file(bankFile(1), patch);
    const fs::path notes = scratch.path() / "notes.txt";
    std::ofstream(notes) << "RIFF but no WAVE here";
    const fs::path link = scratch.path() / "link.wav";
    fs::create_symlink(patch, link);
    const fs::path earlier = scratch.path() / "earlier.wav";
    const fs::path empty = scratch.path() / "empty.wav";
    std::ofstream(empty).flush();
    struct Case {
        fs::path output;
        bool written;
    };
    const Case cases[] = {
        {patch, false},  {notes, false},  {link, false},
        {earlier, true}, {earlier, true},  // the second replaces the first rendering
        {empty, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.string());
        const std::string before = fs::exists(c.output) ? fileText(c.output) : "";
        cli::RenderRequest request;
        request.input = bankFile(0);
        request.output = c.output;
        request.loops = 1;
        const cli::RenderOutcome outcome = cli::renderPerformance(request);
        if (c.written) {
            EXPECT_EQ(outcome.result, cli::RenderResult::Rendered) << outcome.message;
            EXPECT_EQ(fileText(c.output).compare(0, 4, "RIFF"), 0);
        } else {
            EXPECT_EQ(outcome.result, cli::RenderResult::WriteFailed);
            EXPECT_NE(outcome.message.find("is not a WAV file"), std::string::npos)
                << outcome.message;
            EXPECT_EQ(fileText(c.output), before);
        }
    }
    EXPECT_TRUE(fs::is_symlink(link));
}

// Where the rendering goes: a pipe, a device or a folder is never replaced (as root, a device
// node would otherwise give way to a WAV file); a link leads to the file written and stays; a
// link planted where a partial file once went is not followed; and the longest file name a
// folder takes still renders, the partial file having a short name of its own.
TEST(FactoryBank, TheRenderingReplacesOnlyARegularFile) {
    ScratchFolder scratch;
    const fs::path pipe = scratch.path() / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(scratch.path() / "folder.wav");
    fs::create_symlink(pipe, scratch.path() / "to-pipe.wav");
    const fs::path victim = scratch.path() / "victim.txt";
    std::ofstream(victim) << "VICTIM";
    fs::create_symlink(victim, scratch.path() / "out.wav.rendering");
    fs::create_directories(scratch.path() / "music");
    fs::create_symlink("music/linked.wav", scratch.path() / "linked.wav");
    struct Case {
        std::string output;
        fs::file_type type;  // of the output's name afterwards
        bool rendered;
        fs::path written;  // where the WAV lands
    };
    std::vector<Case> cases = {
        {"pipe.wav", fs::file_type::fifo, false, ""},
        {"folder.wav", fs::file_type::directory, false, ""},
        {"to-pipe.wav", fs::file_type::symlink, false, ""},
        {"out.wav", fs::file_type::regular, true, "out.wav"},
        {"linked.wav", fs::file_type::symlink, true, "music/linked.wav"},
        {std::string(250, 'n') + ".wav", fs::file_type::regular, true,
         std::string(250, 'n') + ".wav"},
    };
    if (::mknod((scratch.path() / "null.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        cases.push_back({"null.wav", fs::file_type::character, false, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.substr(0, 20));
        cli::RenderRequest request;
        request.input = bankFile(0);
        request.output = scratch.path() / c.output;
        request.loops = 1;
        const cli::RenderOutcome outcome = cli::renderPerformance(request);
        EXPECT_EQ(fs::symlink_status(request.output).type(), c.type);
        if (c.rendered) {
            EXPECT_EQ(outcome.result, cli::RenderResult::Rendered) << outcome.message;
            int rate = 0;
            EXPECT_FALSE(readWave(scratch.path() / c.written, rate).empty());
        } else {
            EXPECT_EQ(outcome.result, cli::RenderResult::WriteFailed);
            EXPECT_NE(outcome.message.find("not a regular file"), std::string::npos)
                << outcome.message;
        }
    }
    EXPECT_EQ(fileText(victim), "VICTIM");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()),
              std::ptrdiff_t(cases.size() + 3));  // the cases, the victim, its link, the music
}

}  // namespace
