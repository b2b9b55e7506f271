// The back buffer scaled by the processor into the window surface with
// linear filtering, as a GPU's sampler does it (texel centres, edges
// clamped), in fixed point: weights in 1/256 steps, so a pixel is within
// one level of the exact filter.
// A software renderer pays several times more for the same fill.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Where each target column and row samples: the first source texel and
// the weight of the next one, 0 to 256. Made once per pair of sizes.
struct SurfaceScale {
    int sourceWidth = 0, sourceHeight = 0;
    int targetWidth = 0, targetHeight = 0;
    std::vector<int> column, row;
    bool avx2 = false;  // both passes in 256-bit vectors, where the processor has them (the same pixels)
    std::vector<std::uint16_t> columnWeights;  // 256 - w four times, then w four times, a column
    std::vector<std::uint16_t> rowWeight;
    std::vector<std::uint16_t> spread[2];   // each worker thread's two source rows spread to the target's width
    std::vector<std::uint32_t> widened[2];  // each worker thread's 16-bit source row widened, before it is spread

    // The second worker thread: a thread of its own that scales the lower rows while
    // the caller scales the upper ones, where the machine has a second
    // processor (a software renderer's threads wait meanwhile).
    int workerThreads = 0;  // 1 or 2 once the first picture is scaled
    std::thread helper;
    std::mutex lock;
    std::condition_variable changed;
    const std::uint32_t* jobSource = nullptr;
    const std::uint16_t* jobNarrowSource = nullptr;  // in place of jobSource for a 16-bit picture
    std::uint32_t* jobTarget = nullptr;
    int jobPitch = 0, jobFirstRow = 0, jobEndRow = 0;
    bool jobWaiting = false, stopping = false;
};

// A 16-bit picture (5, 6 and 5 bits, red highest) widened to 32-bit
// 0xffRRGGBB words, each channel's high bits repeated into its low ones.
void widenRgb565(const std::uint16_t* source, std::uint32_t* target, std::size_t pixels);

// Sizes below 2 x 2 on either side are not scaled.
bool prepareSurfaceScale(SurfaceScale* scale, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// The scaled picture, on both worker threads; pixels are 32 bits with the
// channels in any order, all four filtered alike. `source` holds its rows top first
// without gaps; `target` is the scaled picture's top left pixel,
// `targetPitch` pixels from one row to the next.
void scaleToSurface(SurfaceScale* scale, const std::uint32_t* source, std::uint32_t* target, int targetPitch);

// The same from a 16-bit picture as widenRgb565 reads it; each worker
// thread widens the rows it filters as it comes to them, so the picture is
// read once and the widening is shared out with the filtering.
void scaleRgb565ToSurface(SurfaceScale* scale, const std::uint16_t* source, std::uint32_t* target, int targetPitch);

// Rows `firstRow` up to `endRow` of it, on worker thread 0 or 1 (each has its
// own rows in progress); `source` or `narrowSource` holds the picture.
void scaleToSurfaceRows(SurfaceScale* scale, int worker, const std::uint32_t* source, std::uint32_t* target,
                        int targetPitch, int firstRow, int endRow);
void scaleRgb565ToSurfaceRows(SurfaceScale* scale, int worker, const std::uint16_t* source, std::uint32_t* target,
                              int targetPitch, int firstRow, int endRow);

// Ends the second worker thread, if it was started.
void stopSurfaceScale(SurfaceScale* scale);
