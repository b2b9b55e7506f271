#include "tools/sound_synth.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A damped sine: one ringing mode of the struck plastic, or one partial of
// a bell note.
struct Mode {
    double frequency;  // Hz
    double amplitude;
    double decay;  // seconds to fall to 1/e
};

// Numerical Recipes' constants; the top 16 bits are the best mixed.
struct NoiseSource {
    std::uint32_t state;
};

double nextNoise(NoiseSource& noise)
{
    noise.state = noise.state * 1664525u + 1013904223u;
    return static_cast<double>(static_cast<int>(noise.state >> 16) - 32768) / 32768.0;
}

void addMode(std::vector<double>& signal, const Mode& mode, int start)
{
    for (int i = start; i < static_cast<int>(signal.size()); ++i) {
        const double t = static_cast<double>(i - start) / SynthRate;
        signal[i] += mode.amplitude * std::exp(-t / mode.decay) * std::sin(2.0 * Pi * mode.frequency * t);
    }
}

// A linear rise over `attack` seconds from `start`, so that no sound begins
// with a step.
void shapeAttack(std::vector<double>& signal, int start, double attack)
{
    const int length = static_cast<int>(attack * SynthRate);
    for (int i = 0; i < length && start + i < static_cast<int>(signal.size()); ++i)
        signal[start + i] *= static_cast<double>(i) / length;
}

// A half-cosine fall to exact silence over the last `fade` seconds: the
// file ends without a click.
void fadeOut(std::vector<double>& signal, double fade)
{
    const int length = static_cast<int>(fade * SynthRate);
    const int from = static_cast<int>(signal.size()) - length;
    for (int i = 0; i < length; ++i) signal[from + i] *= 0.5 * (1.0 + std::cos(Pi * (i + 1) / length));
}

// Scaled so the loudest sample reaches `peak` of full scale.
WaveData toWave(const std::vector<double>& signal, double peak)
{
    double loudest = 0.0;
    for (double value : signal) loudest = std::fmax(loudest, std::fabs(value));
    const double gain = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
    WaveData wave{SynthRate, 1, {}};
    wave.samples.reserve(signal.size());
    for (double value : signal) wave.samples.push_back(static_cast<std::int16_t>(std::lround(value * gain)));
    return wave;
}

}  // namespace

WaveData synthesiseHit()
{
    std::vector<double> signal(static_cast<std::size_t>(0.090 * SynthRate), 0.0);

    // The contact itself: a 1.5 ms burst of differenced (so high-pitched)
    // noise.
    NoiseSource noise{0x5eed1234u};
    double previous = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / SynthRate;
        const double white = nextNoise(noise);
        signal[i] += 0.9 * (white - previous) * std::exp(-t / 0.0015);
        previous = white;
    }
    // Hard plastic rings high and briefly; the low body mode gives the
    // click its knock.
    const Mode modes[] = {
        {780.0, 0.25, 0.012},  {1850.0, 0.50, 0.010}, {3100.0, 0.70, 0.007},
        {4700.0, 0.45, 0.005}, {6900.0, 0.30, 0.003},
    };
    for (const Mode& mode : modes) addMode(signal, mode, 0);

    shapeAttack(signal, 0, 0.0002);
    fadeOut(signal, 0.010);
    return toWave(signal, 0.89);
}

WaveData synthesiseGoal()
{
    std::vector<double> signal(static_cast<std::size_t>(0.600 * SynthRate), 0.0);

    // C6 then G6 120 ms later; harmonics decay faster than the fundamental,
    // and a weak inharmonic partial makes it a bell rather than an organ.
    const double notes[] = {1046.50, 1567.98};
    const double onsets[] = {0.0, 0.120};
    for (int n = 0; n < 2; ++n) {
        const int start = static_cast<int>(onsets[n] * SynthRate);
        std::vector<double> note(signal.size(), 0.0);
        const Mode partials[] = {
            {notes[n], 1.00, 0.180},
            {notes[n] * 2.0, 0.50, 0.110},
            {notes[n] * 3.0, 0.25, 0.070},
            {notes[n] * 4.2, 0.12, 0.040},
        };
        for (const Mode& partial : partials) addMode(note, partial, start);
        shapeAttack(note, start, 0.003);
        for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += note[i];
    }

    fadeOut(signal, 0.030);
    return toWave(signal, 0.80);
}
