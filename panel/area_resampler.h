// Resizes a picture of 32-bit pixels by averaging over each output pixel's area: an output pixel
// is the mean of the source pixels it covers, each weighed by how much of it it covers. Shrunk so,
// a one-pixel stroke keeps all its ink, spread over the pixels it falls on; enlarged so, each
// source pixel becomes a block with one blended seam, as sharp as a fractional scale allows. Each
// of the four bytes of a pixel is averaged on its own, so any 32-bit layout works.
#pragma once

#include <cstdint>
#include <vector>

namespace panel {

class AreaResampler {
public:
    // Pitches in bytes; the two pictures must not overlap. Only the output rows from firstRow up to
    // endRow (all of them when endRow is negative) are made.
    void resample(const std::uint8_t* source, int sourcePitch, int sourceWidth, int sourceHeight,
                  std::uint8_t* target, int targetPitch, int targetWidth, int targetHeight,
                  int firstRow = 0, int endRow = -1);
    // Works out the weights for those sizes (resample does it when they change).
    void prepare(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
    // The output rows whose pixels cover source rows from firstSourceRow up to endSourceRow, for
    // the sizes prepared: [firstRow, endRow).
    void rowsCovering(int firstSourceRow, int endSourceRow, int& firstRow, int& endRow) const;

private:
    // The source pixels one output pixel covers along one axis, and their weights.
    struct Span {
        int first = 0;
        int count = 0;
        int weightsAt = 0;  // index of the first weight
    };
    static void planAxis(int sourceSize, int targetSize, std::vector<Span>& spans,
                         std::vector<std::uint16_t>& weights);
    // One source row averaged across into the output's columns, each pixel spread into lanes.
    void averageAcross(const std::uint8_t* row, std::uint64_t* into);

    // The most source rows one output row averages (a shrink to 1/63).
    static constexpr int kMostRows = 64;

    int plannedSource[2] = {};
    int plannedTarget[2] = {};
    std::vector<Span> columns;
    std::vector<Span> rows;
    std::vector<std::uint16_t> columnWeights;
    std::vector<std::uint16_t> rowWeights;
    // Source rows averaged across, kept while the output rows that cover them are made.
    std::vector<std::uint64_t> acrossRows;
    std::vector<std::uint64_t> spreadRow;  // the source row being averaged, spread
    std::vector<int> acrossRowOf;
    int ringSize = 0;
};

}  // namespace panel
