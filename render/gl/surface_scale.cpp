#include "render/gl/surface_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VANTAR_SCALE_AVX2 1  // a second build of both passes, taken where the processor has AVX2
#endif

namespace {

constexpr int WeightOne = 256;  // a weight of 1: eight bits below the texel, as GPUs filter

// The source position sampled at target pixel `i` of `targetSize`, in
// 1/256 texels from the first texel's centre: (i + 1/2) * source / target
// - 1/2, rounded; then the texel before it and the next one's weight, the
// edges clamped.
void samplePosition(int i, int sourceSize, int targetSize, int* first, int* weight)
{
    long long scaled = ((2LL * i + 1) * sourceSize * WeightOne + targetSize) / (2LL * targetSize) - WeightOne / 2;
    if (scaled < 0) scaled = 0;
    *first = static_cast<int>(scaled / WeightOne);
    *weight = static_cast<int>(scaled % WeightOne);
    if (*first >= sourceSize - 1) {
        *first = sourceSize - 2;
        *weight = WeightOne;
    }
}

// The first pass: source row `y` spread to the target's width, each channel
// texel * (1 - w) + next * w in 1/256 levels, which fits 16 bits unsigned
// (255 * 256 at most) and loses nothing.
void spreadRow(const SurfaceScale& scale, const std::uint32_t* sourceRow, std::uint16_t* out)
{
    const std::uint16_t* weights = scale.columnWeights.data();
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The texel and the next, each channel in 16 bits, times their weights,
    // the two halves added.
    auto weightedPair = [&](int at) {
        __m128i pair =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sourceRow + scale.column[at])), zero);
        __m128i weighted = _mm_mullo_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * at)));
        return _mm_add_epi16(weighted, _mm_srli_si128(weighted, 8));
    };
    for (; x + 2 <= scale.targetWidth; x += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x),
                         _mm_unpacklo_epi64(weightedPair(x), weightedPair(x + 1)));
#endif
    for (; x < scale.targetWidth; ++x) {
        const auto* pair = reinterpret_cast<const std::uint8_t*>(sourceRow + scale.column[x]);
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] =
                static_cast<std::uint16_t>(pair[c] * weights[8 * x + c] + pair[c + 4] * weights[8 * x + 4 + c]);
    }
}

// One channel of the second pass: the upper and lower spread values by
// their weights, each product's high half in 1/128 levels (the weights
// shifted up by 7 bits, as _mm_mulhi_epu16 takes them), then rounded: the
// pixel is its four texels by both weights, within a level.
inline int blendChannel(unsigned upper, unsigned lower, unsigned upperWeight, unsigned lowerWeight)
{
    return static_cast<int>(((upper * upperWeight >> 16) + (lower * lowerWeight >> 16) + 64) >> 7);
}

// The second pass: two spread rows blended by the row's weight.
void blendRows(const std::uint16_t* upper, const std::uint16_t* lower, int weight, std::uint32_t* out, int pixels)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    const int channels = pixels * 4;
    const unsigned upperWeight = static_cast<unsigned>(WeightOne - weight) << 7;
    const unsigned lowerWeight = static_cast<unsigned>(weight) << 7;
    int k = 0;
#if defined(__SSE2__)
    const __m128i upperWeights = _mm_set1_epi16(static_cast<short>(upperWeight));
    const __m128i lowerWeights = _mm_set1_epi16(static_cast<short>(lowerWeight));
    const __m128i rounding = _mm_set1_epi16(64);
    auto blend = [&](int at) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + at));
        __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(a, upperWeights), _mm_mulhi_epu16(b, lowerWeights));
        return _mm_srli_epi16(_mm_add_epi16(sum, rounding), 7);
    };
    for (; k + 16 <= channels; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + k), _mm_packus_epi16(blend(k), blend(k + 8)));
#endif
    for (; k < channels; ++k)
        bytes[k] = static_cast<std::uint8_t>(blendChannel(upper[k], lower[k], upperWeight, lowerWeight));
}

#if defined(VANTAR_SCALE_AVX2)
// Both passes again, twice as wide: the same sums in the same order, so the
// same pixels.
#define AVX2_CODE __attribute__((target("avx2")))

// Two columns' texel pairs, widened to 16 bits and weighted: each 128-bit
// lane holds one column's texel and next; their sum is the lane's low half.
AVX2_CODE inline __m256i weightedPairs(const SurfaceScale& scale, const std::uint32_t* sourceRow, int at)
{
    __m128i pairs =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sourceRow + scale.column[at])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sourceRow + scale.column[at + 1])));
    __m256i weighted =
        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(pairs),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scale.columnWeights.data() + 8 * at)));
    return _mm256_add_epi16(weighted, _mm256_srli_si256(weighted, 8));
}

AVX2_CODE void spreadRowAvx2(const SurfaceScale& scale, const std::uint32_t* sourceRow, std::uint16_t* out)
{
    const std::uint16_t* weights = scale.columnWeights.data();
    int x = 0;
    for (; x + 4 <= scale.targetWidth; x += 4) {
        // Columns x, x + 2 | x + 1, x + 3, put in order.
        __m256i four =
            _mm256_unpacklo_epi64(weightedPairs(scale, sourceRow, x), weightedPairs(scale, sourceRow, x + 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_permute4x64_epi64(four, 0xD8));
    }
    for (; x < scale.targetWidth; ++x) {
        const auto* pair = reinterpret_cast<const std::uint8_t*>(sourceRow + scale.column[x]);
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] =
                static_cast<std::uint16_t>(pair[c] * weights[8 * x + c] + pair[c + 4] * weights[8 * x + 4 + c]);
    }
}

AVX2_CODE inline __m256i blendSixteen(const std::uint16_t* upper, const std::uint16_t* lower, __m256i upperWeights,
                                      __m256i lowerWeights)
{
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
    __m256i sum = _mm256_add_epi16(_mm256_mulhi_epu16(a, upperWeights), _mm256_mulhi_epu16(b, lowerWeights));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(64)), 7);
}

AVX2_CODE void blendRowsAvx2(const std::uint16_t* upper, const std::uint16_t* lower, int weight, std::uint32_t* out,
                             int pixels)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    const int channels = pixels * 4;
    const unsigned upperWeight = static_cast<unsigned>(WeightOne - weight) << 7;
    const unsigned lowerWeight = static_cast<unsigned>(weight) << 7;
    const __m256i upperWeights = _mm256_set1_epi16(static_cast<short>(upperWeight));
    const __m256i lowerWeights = _mm256_set1_epi16(static_cast<short>(lowerWeight));
    int k = 0;
    for (; k + 32 <= channels; k += 32) {
        // The pack works lane by lane: its quarters put back in order.
        __m256i packed = _mm256_packus_epi16(blendSixteen(upper + k, lower + k, upperWeights, lowerWeights),
                                             blendSixteen(upper + k + 16, lower + k + 16, upperWeights, lowerWeights));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + k), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    for (; k < channels; ++k)
        bytes[k] = static_cast<std::uint8_t>(blendChannel(upper[k], lower[k], upperWeight, lowerWeight));
}

#endif

}  // namespace

void widenRgb565(const std::uint16_t* source, std::uint32_t* target, std::size_t pixels)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight pixels at a time, each channel in a 16-bit lane: its bits moved
    // to the top of a byte and its high bits repeated below them.
    const __m128i redMask = _mm_set1_epi16(0xf8), greenMask = _mm_set1_epi16(0xfc);
    const __m128i greenLow = _mm_set1_epi16(0x03), blueLow = _mm_set1_epi16(0x07);
    const __m128i opaque = _mm_set1_epi16(static_cast<short>(0xff00));
    for (; i + 8 <= pixels; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i red = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 8), redMask), _mm_srli_epi16(p, 13));
        const __m128i green =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 3), greenMask), _mm_and_si128(_mm_srli_epi16(p, 9), greenLow));
        const __m128i blue =
            _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 3), redMask), _mm_and_si128(_mm_srli_epi16(p, 2), blueLow));
        // Blue and green below, red and the opaque alpha above: 0xffRRGGBB.
        const __m128i blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
        const __m128i redAlpha = _mm_or_si128(red, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_unpacklo_epi16(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
    }
#endif
    for (; i < pixels; ++i) {
        const std::uint32_t p = source[i];
        const std::uint32_t red = p >> 11, green = (p >> 5) & 0x3f, blue = p & 0x1f;
        target[i] =
            0xff000000u | ((red << 3 | red >> 2) << 16) | ((green << 2 | green >> 4) << 8) | (blue << 3 | blue >> 2);
    }
}

bool prepareSurfaceScale(SurfaceScale* scale, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    if (sourceWidth < 2 || sourceHeight < 2 || targetWidth < 1 || targetHeight < 1) return false;
    if (scale->sourceWidth == sourceWidth && scale->sourceHeight == sourceHeight && scale->targetWidth == targetWidth &&
        scale->targetHeight == targetHeight)
        return true;
#if defined(VANTAR_SCALE_AVX2)
    scale->avx2 = __builtin_cpu_supports("avx2");
#endif
    scale->sourceWidth = sourceWidth;
    scale->sourceHeight = sourceHeight;
    scale->targetWidth = targetWidth;
    scale->targetHeight = targetHeight;
    scale->column.assign(targetWidth, 0);
    scale->columnWeights.assign(static_cast<std::size_t>(targetWidth) * 8, 0);
    for (int x = 0; x < targetWidth; ++x) {
        int weight = 0;
        samplePosition(x, sourceWidth, targetWidth, &scale->column[x], &weight);
        for (int c = 0; c < 4; ++c) {
            scale->columnWeights[8 * x + c] = static_cast<std::uint16_t>(WeightOne - weight);
            scale->columnWeights[8 * x + 4 + c] = static_cast<std::uint16_t>(weight);
        }
    }
    scale->row.assign(targetHeight, 0);
    scale->rowWeight.assign(targetHeight, 0);
    for (int y = 0; y < targetHeight; ++y) {
        int weight = 0;
        samplePosition(y, sourceHeight, targetHeight, &scale->row[y], &weight);
        scale->rowWeight[y] = static_cast<std::uint16_t>(weight);
    }
    for (auto& perWorker : scale->spread) perWorker.assign(static_cast<std::size_t>(targetWidth) * 8, 0);
    for (auto& perWorker : scale->widened) perWorker.clear();  // made on a 16-bit picture's first use
    return true;
}

namespace {

// The picture being scaled: 32-bit pixels, or 16-bit ones widened a row at
// a time as they are needed.
struct Source {
    const std::uint32_t* wide;
    const std::uint16_t* narrow;
};

const std::uint32_t* sourceRow(SurfaceScale* scale, int worker, Source source, int y)
{
    const std::size_t offset = static_cast<std::size_t>(y) * scale->sourceWidth;
    if (source.wide) return source.wide + offset;
    std::vector<std::uint32_t>& row = scale->widened[worker];
    row.resize(static_cast<std::size_t>(scale->sourceWidth));
    widenRgb565(source.narrow + offset, row.data(), row.size());
    return row.data();
}

void scaleRows(SurfaceScale* scale, int worker, Source source, std::uint32_t* target, int targetPitch, int firstRow,
               int endRow)
{
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, scale->targetHeight);
    const std::size_t spreadSize = static_cast<std::size_t>(scale->targetWidth) * 4;
    std::uint16_t* spread[2] = {scale->spread[worker].data(), scale->spread[worker].data() + spreadSize};
    int spreadRows[2] = {-1, -1};  // the source row each buffer holds
    for (int y = firstRow; y < endRow; ++y) {
        const int upper = scale->row[y];
        // Rows only move down, so a buffer is spread again only when its
        // row has been left behind.
        for (int i = 0; i < 2; ++i) {
            const int wanted = upper + i;
            if (spreadRows[0] == wanted || spreadRows[1] == wanted) continue;
            const int free = spreadRows[0] == upper || spreadRows[0] == upper + 1 ? 1 : 0;
            const std::uint32_t* row = sourceRow(scale, worker, source, wanted);
#if defined(VANTAR_SCALE_AVX2)
            if (scale->avx2) spreadRowAvx2(*scale, row, spread[free]);
            else
#endif
                spreadRow(*scale, row, spread[free]);
            spreadRows[free] = wanted;
        }
        const int top = spreadRows[0] == upper ? 0 : 1;
        std::uint32_t* out = target + static_cast<std::size_t>(y) * targetPitch;
#if defined(VANTAR_SCALE_AVX2)
        if (scale->avx2) blendRowsAvx2(spread[top], spread[1 - top], scale->rowWeight[y], out, scale->targetWidth);
        else
#endif
            blendRows(spread[top], spread[1 - top], scale->rowWeight[y], out, scale->targetWidth);
    }
}

}  // namespace

void scaleToSurfaceRows(SurfaceScale* scale, int worker, const std::uint32_t* source, std::uint32_t* target,
                        int targetPitch, int firstRow, int endRow)
{
    scaleRows(scale, worker, Source{source, nullptr}, target, targetPitch, firstRow, endRow);
}

void scaleRgb565ToSurfaceRows(SurfaceScale* scale, int worker, const std::uint16_t* source, std::uint32_t* target,
                              int targetPitch, int firstRow, int endRow)
{
    scaleRows(scale, worker, Source{nullptr, source}, target, targetPitch, firstRow, endRow);
}

namespace {

void runSecondWorker(SurfaceScale* scale)
{
    std::unique_lock<std::mutex> held(scale->lock);
    for (;;) {
        scale->changed.wait(held, [scale] { return scale->jobWaiting || scale->stopping; });
        if (scale->stopping) return;
        held.unlock();
        scaleRows(scale, 1, Source{scale->jobSource, scale->jobNarrowSource}, scale->jobTarget, scale->jobPitch,
                  scale->jobFirstRow, scale->jobEndRow);
        held.lock();
        scale->jobWaiting = false;
        scale->changed.notify_all();
    }
}

void scaleOnWorkers(SurfaceScale* scale, Source source, std::uint32_t* target, int targetPitch)
{
    const int rows = scale->targetHeight;
    // Asked once, not at every picture: the count is a question to the system.
    if (scale->workerThreads == 0) scale->workerThreads = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    if (!scale->helper.joinable() && scale->workerThreads == 2) scale->helper = std::thread(runSecondWorker, scale);
    if (!scale->helper.joinable() || rows < 2) {
        scaleRows(scale, 0, source, target, targetPitch, 0, rows);
        return;
    }
    const int middle = rows / 2;
    {
        std::lock_guard<std::mutex> held(scale->lock);
        scale->jobSource = source.wide;
        scale->jobNarrowSource = source.narrow;
        scale->jobTarget = target;
        scale->jobPitch = targetPitch;
        scale->jobFirstRow = middle;
        scale->jobEndRow = rows;
        scale->jobWaiting = true;
    }
    scale->changed.notify_all();
    scaleRows(scale, 0, source, target, targetPitch, 0, middle);
    std::unique_lock<std::mutex> held(scale->lock);
    scale->changed.wait(held, [scale] { return !scale->jobWaiting; });
}

}  // namespace

void scaleToSurface(SurfaceScale* scale, const std::uint32_t* source, std::uint32_t* target, int targetPitch)
{
    scaleOnWorkers(scale, Source{source, nullptr}, target, targetPitch);
}

void scaleRgb565ToSurface(SurfaceScale* scale, const std::uint16_t* source, std::uint32_t* target, int targetPitch)
{
    scaleOnWorkers(scale, Source{nullptr, source}, target, targetPitch);
}

void stopSurfaceScale(SurfaceScale* scale)
{
    if (!scale->helper.joinable()) return;
    {
        std::lock_guard<std::mutex> held(scale->lock);
        scale->stopping = true;
    }
    scale->changed.notify_all();
    scale->helper.join();
    scale->stopping = false;
}
