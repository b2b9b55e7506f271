// The picture scaled by the processor with linear filtering, as a GPU's
// sampler does it (texel centres, edges clamped), in fixed point: weights
// in 1/256 steps, so a pixel is within one level of the exact filter.
// A software renderer pays several times more for the same fill.
#pragma once
#include <cstdint>
#include <vector>

// Where each target column and row samples: the first source texel and
// the weight of the next one, 0 to 256. Made once per pair of sizes.
struct PictureScale {
    int sourceWidth = 0, sourceHeight = 0;
    int targetWidth = 0, targetHeight = 0;
    std::vector<int> column, row;
    std::vector<std::int16_t> columnWeights;  // 256 - w four times, then w four times, a column
    std::vector<std::uint16_t> rowWeight;
    std::vector<std::uint16_t> spread;        // two source rows spread to the target's width
};

// Sizes below 2 x 2 on either side are not scaled.
bool preparePictureScale(PictureScale* scale, int sourceWidth, int sourceHeight, int targetWidth,
                         int targetHeight);

// Rows `firstRow` up to `endRow` of the scaled picture; pixels are 32 bits
// with the channels in any order, all four filtered alike. `source` holds
// its rows top first without gaps; `target` is the scaled picture's top
// left pixel, `targetPitch` pixels from one row to the next.
void scalePictureRows(PictureScale* scale, const std::uint32_t* source, std::uint32_t* target, int targetPitch,
                      int firstRow, int endRow);
