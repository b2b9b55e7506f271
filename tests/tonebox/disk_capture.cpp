/*
 * Turns the raw output of SDL's disk driver into samples a test can measure. A capture is started
 * before audio opens, captureMore waits for the file to grow, and finishCapture reads it once
 * audio is closed. These steps share only the path in DiskCapture and the two environment
 * variables.
 */
#include "tests/tonebox/disk_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <algorithm>

// The process id keeps tests in parallel processes from sharing a file; within one process the
// name must differ.
std::string tempPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    std::string base = folder && *folder ? folder : "/tmp";
    return base + "/tonebox_" + std::to_string(getpid()) + "_" + name;
}

DiskCapture startDiskCapture(const std::string& name)
{
    DiskCapture capture{tempPath(name + ".raw")};
    // capturedBytes would count a leftover file before the driver opens its own.
    std::remove(capture.path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.path.c_str(), 1);
    return capture;
}

long capturedBytes(const DiskCapture& capture)
{
    struct stat info;
    // A file not yet created counts as empty, so captureMore may be called before the driver has
    // written.
    return stat(capture.path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

bool captureMore(const DiskCapture& capture, double seconds)
{
    // For 0.25 s this asks for 0.25 * 176400 = 44100 more bytes.
    const long target = capturedBytes(capture) + static_cast<long>(seconds * CaptureBytesPerSecond);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (capturedBytes(capture) < target) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::int16_t> finishCapture(const DiskCapture& capture)
{
    std::vector<std::int16_t> samples;
    if (std::FILE* file = std::fopen(capture.path.c_str(), "rb")) {
        std::int16_t buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, sizeof buffer[0], 4096, file)) > 0)
            samples.insert(samples.end(), buffer, buffer + got);
        std::fclose(file);
    }
    std::remove(capture.path.c_str());
    return samples;
}

std::string writeLevelFixture(const std::string& name, std::int16_t level, double seconds)
{
    const std::string path = tempPath(name + ".wav");
    // Frames are truncated before doubling, so left and right stay paired: 0.1 s gives 4410
    // frames, 8820 samples.
    WaveData wave{CaptureRate, 2,
                  std::vector<std::int16_t>(2 * static_cast<std::size_t>(seconds * CaptureRate), level)};
    return writeWaveFile(path, wave) ? path : std::string();
}

int peakOf(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    // Widened first, so -32768 counts as 32768, which an int16_t cannot hold.
    for (std::int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

long firstSound(const std::vector<std::int16_t>& samples)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0) return static_cast<long>(i);
    return -1;
}

long countEqual(const std::vector<std::int16_t>& samples, int value)
{
    long count = 0;
    for (std::int16_t sample : samples) count += sample == value;
    return count;
}
