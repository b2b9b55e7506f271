// sound_latency [TRIALS]: how long after DSplay the sound is in the output.
//
// The library runs on SDL's disk audio driver. The driver's file cannot be
// timed from outside (SDL writes it through stdio, four buffers at a time),
// so a post-mix hook sees each buffer as the driver gets it: the delay of a
// trial is the time from the DSplay call to the hand-over of the buffer
// holding the first non-silent sample, plus that sample's place in the
// buffer. The file is then checked: each trial's onset must sit at the same
// place in it as the hook saw, so the figure is that of the disk output.
//
// A real device plays a buffer after those it already holds, so its delay
// adds its own queue to these figures.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/tonebox/disk_capture.h"
#include "tonebox/tonebox.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int BytesPerFrame = 4;  // S16 stereo
constexpr double SoundSeconds = 0.02;

// Written by the audio thread, read by the main one.
struct MixWatch {
    std::atomic<long> framesMixed;
    std::atomic<bool> armed;
    std::atomic<bool> heard;
    std::atomic<long> onsetFrame;             // in the whole mix
    std::atomic<long long> onsetNanoseconds;  // steady clock at hand-over
};

MixWatch watch;

void watchMix(void*, Uint8* stream, int length)
{
    const long frames = length / BytesPerFrame;
    const long first = watch.framesMixed.load();
    if (watch.armed.load() && !watch.heard.load()) {
        const Sint16* samples = reinterpret_cast<const Sint16*>(stream);
        for (long i = 0; i < frames * 2; ++i) {
            if (samples[i] == 0) continue;
            watch.onsetFrame = first + i / 2;
            watch.onsetNanoseconds = Clock::now().time_since_epoch().count();
            watch.heard = true;
            break;
        }
    }
    watch.framesMixed = first + frames;
}

bool waitFor(const std::atomic<bool>& flag)
{
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (!flag.load()) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

void waitFrames(long frames)
{
    const long until = watch.framesMixed.load() + frames;
    while (watch.framesMixed.load() < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Starts of the non-silent runs in a captured mix, in frames.
std::vector<long> onsetsIn(const std::vector<std::int16_t>& samples)
{
    std::vector<long> onsets;
    bool sounding = false;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const bool loud = samples[i] != 0 || samples[i + 1] != 0;
        if (loud && !sounding) onsets.push_back(static_cast<long>(i / 2));
        sounding = loud;
    }
    return onsets;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const DiskCapture capture = startDiskCapture("latency");
    const std::string sound = writeLevelFixture("latency", 8000, SoundSeconds);
    if (sound.empty() || DSinit(nullptr) != 1 || DSload(sound.c_str(), 0) != 1) {
        std::fprintf(stderr, "sound_latency: cannot open the disk audio driver or load the test sound\n");
        return 1;
    }
    Mix_SetPostMix(watchMix, nullptr);
    waitFrames(CaptureRate / 5);  // past the start-up

    std::vector<double> delays;
    std::vector<long> hookOnsets;
    std::uint32_t phase = 12345;
    for (int trial = 0; trial < trials; ++trial) {
        // Calls land anywhere in the buffer period, not locked to it.
        phase = phase * 1664525u + 1013904223u;
        std::this_thread::sleep_for(std::chrono::microseconds(phase >> 20));  // 0 to 4 ms

        watch.heard = false;
        watch.armed = true;
        const long long called = Clock::now().time_since_epoch().count();
        DSplay(0, 100);
        if (!waitFor(watch.heard)) {
            std::fprintf(stderr, "sound_latency: trial %d never reached the output\n", trial);
            DSend();
            return 1;
        }
        watch.armed = false;
        const double inBuffer = static_cast<double>(watch.onsetFrame.load() % TONEBOX_BUFFER_FRAMES) / CaptureRate;
        delays.push_back((watch.onsetNanoseconds.load() - called) * 1e-9 + inBuffer);
        hookOnsets.push_back(watch.onsetFrame.load());
        // Let the sound end and a silent buffer follow.
        waitFrames(static_cast<long>(SoundSeconds * CaptureRate) + 2 * TONEBOX_BUFFER_FRAMES);
    }
    Mix_SetPostMix(nullptr, nullptr);
    DSend();

    const std::vector<long> fileOnsets = onsetsIn(finishCapture(capture));
    std::remove(sound.c_str());
    bool placed = fileOnsets.size() == hookOnsets.size();
    const long lead = placed ? fileOnsets[0] - hookOnsets[0] : 0;
    for (std::size_t i = 0; placed && i < hookOnsets.size(); ++i) placed = fileOnsets[i] - hookOnsets[i] == lead;

    double sum = 0.0;
    for (double delay : delays) sum += delay;
    std::printf("DSplay to first non-silent output sample, %d trials, %d-frame buffers at %d Hz (%.2f ms):\n", trials,
                TONEBOX_BUFFER_FRAMES, CaptureRate, 1000.0 * TONEBOX_BUFFER_FRAMES / CaptureRate);
    std::printf("  min %.2f ms  median %.2f ms  mean %.2f ms  p95 %.2f ms  max %.2f ms\n", 1000 * percentile(delays, 0),
                1000 * percentile(delays, 0.5), 1000 * sum / trials, 1000 * percentile(delays, 0.95),
                1000 * percentile(delays, 1));
    std::printf("  onsets in the disk file: %s (file leads the mix by %ld frames)\n",
                placed ? "all where the mix put them" : "MISMATCH", lead);
    return placed ? 0 : 1;
}
