// Maths that gives the same bits everywhere: no C library maths whose last
// bit may differ between versions (sine and exp are our own, from + - * /
// only), so every run of the generator writes the same files.
#pragma once

#include <cstdint>

namespace makeassets {

constexpr double pi = 3.14159265358979323846;

double sine(double x);
double cosine(double x);
double expOf(double x);

double clamp01(double v);
double mix(double a, double b, double t);
std::uint8_t toByte(double v);

struct Point {
    double x = 0;
    double y = 0;
};

double length(Point p);

} // namespace makeassets
