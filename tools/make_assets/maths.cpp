// Sine, exp and the small helpers the pictures and sounds are made with, our own so every machine gives the same bits.

#include "maths.h"

#include <algorithm>
#include <cmath>

namespace makeassets {

double sine(double x)
{
    x -= 2 * pi * std::floor(x / (2 * pi) + 0.5);   // now within -pi .. pi
    if (x > pi / 2)
        x = pi - x;
    else if (x < -pi / 2)
        x = -pi - x;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 9; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double cosine(double x)
{
    return sine(x + pi / 2);
}

double expOf(double x)
{
    // exp(x) = exp(x / 64) ^ 64, the small power by its series.
    const double y = x / 64;
    double term = 1;
    double sum = 1;
    for (int n = 1; n <= 12; ++n) {
        term *= y / n;
        sum += term;
    }
    for (int i = 0; i < 6; ++i)
        sum *= sum;
    return sum;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

std::uint8_t toByte(double v)
{
    return static_cast<std::uint8_t>(std::clamp<long>(std::lround(v), 0, 255));
}

double length(Point p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

} // namespace makeassets
