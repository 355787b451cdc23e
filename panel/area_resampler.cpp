// Area averaging in two passes, across then down, with weights of 1/256: the four bytes of a pixel
// are spread into the four 16-bit lanes of a 64-bit word, so that one multiply weighs them all (a
// byte times a weight, summed over weights that add up to 256, stays below 65536: no lane spills).
#include "panel/area_resampler.h"

#include <algorithm>
#include <cmath>

namespace panel {

namespace {

// Scales a band of output rows, working from a plan. prepare turns the sizes into spans, one per
// output column and one per output row, each naming its source pixels and their weights. For each
// output row, resample has averageAcross bring the source rows of its span to output width, keeps
// them in a ring because neighbouring output rows can share them, then sums them downwards into
// the target. averageAcross and rowsCovering read the plan, so prepare must run before them.
constexpr int kWeightOne = 256;
constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
constexpr std::uint64_t kLaneHalf = 0x0080008000800080ull;

// Bytes b3 b2 b1 b0 into lanes 0x00b3 00b2 00b1 00b0.
inline std::uint64_t spread(std::uint32_t pixel) {
    // The pairs of bytes are parted first, then the bytes: 0xAABBCCDD becomes 0x0000AABB0000CCDD,
    // then 0x00AA00BB00CC00DD once the mask clears the leftovers of the shift.
    std::uint64_t x = pixel;
    x = ((x & 0xFFFF0000ull) << 16) | (x & 0xFFFFull);
    return ((x << 8) | x) & kLanes;
}

// Lanes of byte × 256 sums, rounded, back into four bytes.
inline std::uint32_t gather(std::uint64_t sums) {
    // Adding 128 rounds to nearest: a sum of 400 gives 528 >> 8 = 2. Even the largest sum, 255 ×
    // 256 + 128 = 65408, carries nothing into the next lane.
    std::uint64_t x = ((sums + kLaneHalf) >> 8) & kLanes;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(x | (x >> 16));
}

inline std::uint32_t load(const std::uint8_t* at) {
    std::uint32_t pixel;
    __builtin_memcpy(&pixel, at, sizeof pixel);
    return pixel;
}

}  // namespace

// Output pixel i covers the source from i × step to (i + 1) × step, and a source pixel's weight is
// its share of that stretch. From 3 pixels to 2, step is 1.5: the first span weighs pixels 0 and 1
// by 171 and 85, the second pixels 1 and 2 by 85 and 171.
void AreaResampler::planAxis(int sourceSize, int targetSize, std::vector<Span>& spans,
                             std::vector<std::uint16_t>& weights) {
    spans.assign(static_cast<std::size_t>(targetSize), Span{});
    weights.clear();
    const double step = static_cast<double>(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; ++i) {
        const double from = i * step;
        const double to = std::min((i + 1) * step, static_cast<double>(sourceSize));
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = std::min(static_cast<int>(std::floor(from)), sourceSize - 1);
        span.weightsAt = static_cast<int>(weights.size());
        // Shows how far rounding strays from 256: three equal shares round to 85 each, 255 in all,
        // so the first becomes 86.
        int given = 0;
        for (int s = span.first; s < sourceSize && s < to; ++s) {
            const double overlap = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            const int weight = static_cast<int>(std::lround(overlap / step * kWeightOne));
            weights.push_back(static_cast<std::uint16_t>(weight));
            given += weight;
            ++span.count;
        }
        // averageAcross reads a span's first weight unconditionally, so an empty span still gets
        // one.
        if (span.count == 0) {
            weights.push_back(kWeightOne);
            span.count = 1;
            continue;
        }
        // The rounding's remainder goes to the largest weight, so that every span sums to one.
        auto largest = std::max_element(weights.begin() + span.weightsAt, weights.end());
        *largest = static_cast<std::uint16_t>(*largest + (kWeightOne - given));
    }
}

// Needs a row as wide as the planned source, and writes one word per output column. Each sum is
// packed to bytes before the pass down because a lane still holding byte × 256 would overflow when
// weighed again.
void AreaResampler::averageAcross(const std::uint8_t* row, std::uint64_t* into) {
    for (int x = 0; x < plannedSource[0]; ++x)
        spreadRow[static_cast<std::size_t>(x)] = spread(load(row + 4 * x));
    for (const Span& span : columns) {
        const std::uint64_t* pixel = &spreadRow[static_cast<std::size_t>(span.first)];
        const std::uint16_t* weight = &columnWeights[static_cast<std::size_t>(span.weightsAt)];
        std::uint64_t sum = pixel[0] * weight[0];
        for (int k = 1; k < span.count; ++k)
            sum += pixel[k] * weight[k];
        // Rounded to bytes again, and spread for the pass down.
        *into++ = spread(gather(sum));
    }
}

void AreaResampler::prepare(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    if (plannedSource[0] == sourceWidth && plannedSource[1] == sourceHeight &&
        plannedTarget[0] == targetWidth && plannedTarget[1] == targetHeight) {
        return;
    }
    planAxis(sourceWidth, targetWidth, columns, columnWeights);
    planAxis(sourceHeight, targetHeight, rows, rowWeights);
    ringSize = 1;
    // Source rows r and r + ringSize share a slot. With one slot more than the rows averaged
    // together, those consecutive rows land in different slots, and none overwrites another that
    // the same output row needs.
    for (const Span& span : rows)
        ringSize = std::max(ringSize, std::min(span.count, kMostRows) + 1);
    acrossRows.assign(static_cast<std::size_t>(ringSize) * targetWidth, 0);
    spreadRow.assign(static_cast<std::size_t>(sourceWidth), 0);
    plannedSource[0] = sourceWidth;
    plannedSource[1] = sourceHeight;
    plannedTarget[0] = targetWidth;
    plannedTarget[1] = targetHeight;
}

void AreaResampler::resample(const std::uint8_t* source, int sourcePitch, int sourceWidth,
                             int sourceHeight, std::uint8_t* target, int targetPitch,
                             int targetWidth, int targetHeight, int firstRow, int endRow) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
    prepare(sourceWidth, sourceHeight, targetWidth, targetHeight);
    // The ring is emptied on each call, since the pixels may have changed while the sizes have
    // not; −1 matches no source row.
    acrossRowOf.assign(static_cast<std::size_t>(ringSize), -1);
    const std::size_t width = static_cast<std::size_t>(targetWidth);
    if (endRow < 0 || endRow > targetHeight) endRow = targetHeight;
    for (int j = std::max(firstRow, 0); j < endRow; ++j) {
        const Span& span = rows[static_cast<std::size_t>(j)];
        const std::uint64_t* across[kMostRows];
        const int count = std::min(span.count, kMostRows);
        for (int k = 0; k < count; ++k) {
            const int sourceRow = span.first + k;
            const int slot = sourceRow % ringSize;
            std::uint64_t* kept = &acrossRows[static_cast<std::size_t>(slot) * width];
            // Going from 3 rows to 2, output row 0 averages source rows 0 and 1 across; output row
            // 1 finds row 1 kept and averages only row 2.
            if (acrossRowOf[static_cast<std::size_t>(slot)] != sourceRow) {
                averageAcross(source + static_cast<std::size_t>(sourceRow) * sourcePitch, kept);
                acrossRowOf[static_cast<std::size_t>(slot)] = sourceRow;
            }
            across[k] = kept;
        }
        const std::uint16_t* weight = &rowWeights[static_cast<std::size_t>(span.weightsAt)];
        std::uint8_t* out = target + static_cast<std::size_t>(j) * targetPitch;
        // The common counts unrolled: a shrink to no less than a third, or an enlargement.
        auto store = [&](std::size_t x, std::uint64_t sum) {
            const std::uint32_t pixel = gather(sum);
            __builtin_memcpy(out + 4 * x, &pixel, sizeof pixel);
        };
        if (count == 1) {
            for (std::size_t x = 0; x < width; ++x)
                store(x, across[0][x] * weight[0]);
        } else if (count == 2) {
            const std::uint64_t* a = across[0];
            const std::uint64_t* b = across[1];
            for (std::size_t x = 0; x < width; ++x)
                store(x, a[x] * weight[0] + b[x] * weight[1]);
        } else if (count == 3) {
            const std::uint64_t* a = across[0];
            const std::uint64_t* b = across[1];
            const std::uint64_t* c = across[2];
            for (std::size_t x = 0; x < width; ++x)
                store(x, a[x] * weight[0] + b[x] * weight[1] + c[x] * weight[2]);
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                std::uint64_t sum = 0;
                for (int k = 0; k < count; ++k)
                    sum += across[k][x] * weight[k];
                store(x, sum);
            }
        }
    }
}

// Span starts never decrease with j, so the first and last match bound the range. With 3 rows
// planned to 2, source row 0 gives [0, 1) and source row 1 gives [0, 2).
void AreaResampler::rowsCovering(int firstSourceRow, int endSourceRow, int& firstRow,
                                 int& endRow) const {
    firstRow = static_cast<int>(rows.size());
    endRow = 0;
    for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
        const Span& span = rows[static_cast<std::size_t>(j)];
        if (span.first < endSourceRow && span.first + span.count > firstSourceRow) {
            firstRow = std::min(firstRow, j);
            endRow = j + 1;
        }
    }
    // Without a match both become 0, a range for which resample makes no rows.
    if (endRow <= firstRow) firstRow = endRow = 0;
}

}  // namespace panel
