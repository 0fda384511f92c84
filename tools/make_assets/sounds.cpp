// Makes the three sounds, a brass fanfare, a harsh crash and a bell chime, from our own sine so every run is the same.

#include "sounds.h"

#include "maths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace makeassets {

namespace {

// A fixed-seed xorshift generator, for the noise of the crash sound.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}

    // A value in -1 .. 1.
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_ = 1;
};

double seconds(std::size_t frame)
{
    return static_cast<double>(frame) / sampleRate;
}

// Scales a sound so its loudest sample reaches `peak` of full scale.
void normalise(Sound& sound, double peak)
{
    double loudest = 0;
    for (double s : sound.samples)
        loudest = std::max(loudest, std::abs(s));
    if (loudest > 0) {
        for (double& s : sound.samples)
            s *= peak / loudest;
    }
}

// A smooth limiter (tanh's Pade form): loud peaks round off, never square off.
double softClip(double x)
{
    x = std::clamp(x, -3.0, 3.0);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

// A note with its own harmonics, e.g. a brass or bell voice.
struct Voice {
    double frequency = 440;
    double start = 0;          // seconds
    double end = 1;            // release begins here
    double level = 1;
    double pan = 0;            // -1 left .. 1 right
};

// A bright brassy tone: harmonics falling off as 1/n, the upper ones fading
// after the attack, with a slow vibrato on held notes.
double brass(const Voice& v, double t, double& phase)
{
    if (t < v.start)
        return 0;
    const double age = t - v.start;
    const double vibrato = age > 0.25 ? 1 + 0.004 * sine(2 * pi * 5.5 * age) * clamp01((age - 0.25) * 4) : 1;
    phase += v.frequency * vibrato / sampleRate;
    phase -= std::floor(phase);
    const double brightness = 0.55 + 0.45 * expOf(-age * 6);
    double sum = 0;
    double weight = 1;
    for (int n = 1; n * v.frequency < 5000; ++n) {
        sum += weight * sine(2 * pi * n * phase) / n;
        weight *= brightness;
    }
    const double attack = clamp01(age / 0.006);
    const double decay = 0.75 + 0.25 * expOf(-age * 14);
    const double release = t < v.end ? 1 : expOf(-(t - v.end) * 30);
    return v.level * sum * attack * decay * release;
}

} // namespace

// The success fanfare: a quick rising G-C-E call over a bass hit, landing on
// a held C major chord with a sparkle, strongest at once and gone by its end.
Sound makeSuccess()
{
    constexpr std::size_t frames = 32500;
    const std::array<Voice, 8> voices{{
        {392.00, 0.00, 0.10, 0.9, -0.2},
        {523.25, 0.10, 0.20, 0.9, 0.0},
        {659.26, 0.20, 0.30, 0.9, 0.2},
        {783.99, 0.30, 9.00, 1.0, 0.0},
        {523.25, 0.30, 9.00, 0.55, -0.5},
        {659.26, 0.30, 9.00, 0.5, 0.5},
        {1046.50, 0.30, 9.00, 0.35, 0.3},
        {261.63, 0.30, 9.00, 0.45, -0.3},
    }};
    std::array<double, voices.size()> phases{};
    Sound sound{2, std::vector<double>(frames * 2)};
    const double total = seconds(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = seconds(f);
        double left = 0;
        double right = 0;
        for (std::size_t i = 0; i < voices.size(); ++i) {
            const double s = brass(voices[i], t, phases[i]);
            left += s * (1 - voices[i].pan) / 2;
            right += s * (1 + voices[i].pan) / 2;
        }
        // A low drum hit under the call, and a bell sparkle as the chord lands.
        const double drum = 0.8 * sine(2 * pi * (65 * t + 30 * (1 - expOf(-t * 18)) / 18)) * expOf(-t * 9);
        double sparkle = 0;
        if (t >= 0.3) {
            const double age = t - 0.3;
            sparkle = 0.25 * (sine(2 * pi * 2093.0 * age) + 0.6 * sine(2 * pi * 3136.0 * age)) * expOf(-age * 7);
        }
        // Full until 0.6 s, then fading out to nothing at the very end.
        const double fade = t < 0.6 ? 1 : expOf(-(t - 0.6) * 1.3) * clamp01((total - t) / (total - 0.6));
        sound.samples[2 * f] = (left + drum + sparkle * 0.8) * fade;
        sound.samples[2 * f + 1] = (right + drum + sparkle) * fade;
    }
    normalise(sound, 0.88);
    return sound;
}

// The wall crash: a hard hit of bright noise and a thump, then a harsh,
// rattling buzz of two clashing low saw tones over rumbling noise, held for
// over two seconds before it dies away.
Sound makeWall()
{
    constexpr std::size_t frames = 35001;
    Sound sound{1, std::vector<double>(frames)};
    Noise noise(0x5EED1234u);
    const double total = seconds(frames);
    double low = 0;        // low-passed noise: the rumble
    double previous = 0;   // last white noise sample, for the bright hiss
    std::array<double, 2> phases{};
    constexpr std::array<double, 2> buzzHz{73.4, 77.9};
    double thumpPhase = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = seconds(f);
        const double white = noise.next();
        low += 0.12 * (white - low);
        const double hiss = white - previous;
        previous = white;

        double buzz = 0;
        for (std::size_t i = 0; i < phases.size(); ++i) {
            phases[i] += buzzHz[i] / sampleRate;
            phases[i] -= std::floor(phases[i]);
            for (int n = 1; n * buzzHz[i] < 4500; ++n)
                buzz += sine(2 * pi * n * phases[i]) / n;
        }
        const double rattle = 0.7 + 0.3 * sine(2 * pi * 13.0 * t);
        thumpPhase += (45 + 110 * expOf(-t * 22)) / sampleRate;
        const double thump = sine(2 * pi * thumpPhase) * expOf(-t * 8);
        const double impact = expOf(-t * 14);

        double s = 0.5 * softClip(1.6 * buzz * rattle) + 1.6 * low + 0.55 * hiss * (0.25 + impact) + 0.9 * thump;
        // Loud at once, held to 2.2 s with a slight sag, then fading to silence.
        const double hold = 1 - 0.12 * clamp01(t / 2.2);
        const double tail = t < 2.2 ? 1 : expOf(-(t - 2.2) * 3.2) * clamp01((total - t) / (total - 2.2));
        s = softClip(1.3 * s) * hold * tail;
        sound.samples[f] = s;
    }
    normalise(sound, 0.9);
    return sound;
}

// The goal's own collision sound: a two-note bell chime, about 0.6 s, then silence.
Sound makeGoalCollision()
{
    constexpr std::size_t frames = 12500;
    constexpr double ring = 0.6;
    Sound sound{2, std::vector<double>(frames * 2)};
    struct Bell {
        double frequency;
        double start;
        double pan;
    };
    constexpr std::array<Bell, 2> bells{{{1318.5, 0.0, -0.3}, {1975.5, 0.09, 0.3}}};
    // Inharmonic partials, as a struck bell has them.
    constexpr std::array<std::pair<double, double>, 4> partials{{{1.0, 1.0}, {2.01, 0.45}, {2.76, 0.3}, {0.5, 0.35}}};
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = seconds(f);
        if (t >= ring)
            break;
        double left = 0;
        double right = 0;
        for (const Bell& bell : bells) {
            if (t < bell.start)
                continue;
            const double age = t - bell.start;
            double s = 0;
            for (const auto& [ratio, level] : partials)
                s += level * sine(2 * pi * bell.frequency * ratio * age) * expOf(-age * (4 + 5 * ratio));
            s *= clamp01(age / 0.003);
            left += s * (1 - bell.pan) / 2;
            right += s * (1 + bell.pan) / 2;
        }
        const double fade = clamp01((ring - t) / 0.12);
        sound.samples[2 * f] = left * fade;
        sound.samples[2 * f + 1] = right * fade;
    }
    normalise(sound, 0.85);
    return sound;
}

} // namespace makeassets
