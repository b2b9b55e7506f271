// Runs the sound library against SDL's disk audio driver, which writes the
// mix in real time to a file: S16 stereo 44.1 kHz interleaved, the format
// the library opens. Each capture has its own file, so tests run in
// parallel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wave_file.h"

constexpr int CaptureRate = 44100;
constexpr int CaptureBytesPerSecond = CaptureRate * 2 * 2;

struct DiskCapture {
    std::string path;
};

// Points SDL_AUDIODRIVER at the disk driver and SDL_DISKAUDIOFILE at a fresh
// file named after `name`; takes effect at the next DSinit.
DiskCapture startDiskCapture(const std::string& name);
// Bytes the driver has written so far.
long capturedBytes(const DiskCapture& capture);
// Waits until `seconds` more of output have been written than at the call
// (the driver writes in real time); gives up after a long while, so a dead
// audio thread fails the caller instead of hanging it: false then.
bool captureMore(const DiskCapture& capture, double seconds);
// The whole file as samples, left and right interleaved; the file is
// removed.
std::vector<std::int16_t> finishCapture(const DiskCapture& capture);

// A file name of this process in TMPDIR (or /tmp).
std::string tempPath(const std::string& name);
// A stereo WAV holding `level` constant for `seconds`: a level survives the
// mix exactly, and plays that start a buffer apart still add up.
std::string writeLevelFixture(const std::string& name, std::int16_t level, double seconds);
int peakOf(const std::vector<std::int16_t>& samples);
// Index of the first non-zero sample, or -1.
long firstSound(const std::vector<std::int16_t>& samples);
long countEqual(const std::vector<std::int16_t>& samples, int value);
