#pragma once

#include <string>
#include <vector>

/** A partial as written in a golden analysis file. */
struct GoldenPartial
{
    struct Point
    {
        double time, frequency, amplitude, bandwidth, phase;
    };

    int label = 0;
    std::vector<Point> points;

    /** Reads every partial of the file; throws std::runtime_error if the file is missing or malformed. */
    static std::vector<GoldenPartial> read (const std::string& path);
};
