// libFuzzer target for the Scala scale reader: any bytes are refused, leaving the scale as it was,
// or give a scale within its bounds whose normalised text reads back to the same scale, and whose
// keys all lie within their bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "formats/scala_scale_file.h"

namespace {

bool samePitches(const audio::Scale& a, const audio::Scale& b) {
    if (a.count != b.count || a.descriptionText() != b.descriptionText()) return false;
    for (int index = 0; index < a.count; ++index) {
        const audio::ScalePitch& p = a.pitches[index];
        const audio::ScalePitch& q = b.pitches[index];
        if (p.cents != q.cents || p.numerator != q.numerator || p.denominator != q.denominator) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto scale = std::make_unique<audio::Scale>();
    static auto again = std::make_unique<audio::Scale>();
    static auto tuning = std::make_unique<audio::Tuning>();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scale->setDescription("untouched");
    scale->count = 1;
    scale->pitches[0] = {1200.0, 2, 1};
    std::string error;
    if (!formats::parseScalaScale(text, *scale, error)) {
        if (error.empty() || scale->descriptionText() != "untouched" || scale->count != 1) {
            std::abort();
        }
        return 0;
    }
    if (audio::scaleProblem(*scale) != nullptr ||
        formats::descriptionProblem(scale->descriptionText()) != nullptr) {
        std::abort();
    }
    if (!formats::parseScalaScale(formats::scalaScaleText(*scale), *again, error) ||
        !samePitches(*scale, *again)) {
        std::abort();
    }
    tuning->set(scale.get(), nullptr);
    for (int key = 0; key < audio::kTuningKeys; ++key) {
        const float note = tuning->keys.note[key];
        if (!(note >= audio::kLowestKeyNote && note <= audio::kHighestKeyNote)) std::abort();
    }
    return 0;
}
