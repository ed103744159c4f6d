/*
 * Parses whitespace-separated text in which each partial is a P header followed by its
 * breakpoints. Index, start and end must parse but are not kept. Input may end only between
 * partials; a cut inside one throws.
 */
#include "GoldenPartials.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<GoldenPartial> GoldenPartial::read (const std::string& path)
{
    std::ifstream in (path);
    if (! in)
        throw std::runtime_error ("cannot open " + path);

    std::vector<GoldenPartial> partials;
    std::string tag;
    while (in >> tag)
    {
        std::size_t index = 0, count = 0;
        double start = 0.0, end = 0.0;
        GoldenPartial partial;
        if (tag != "P" || ! (in >> index >> partial.label >> count >> start >> end))
            throw std::runtime_error ("malformed partial header in " + path);
        // The header's count fixes how much is read: 2 takes the next ten numbers.
        partial.points.resize (count);
        for (auto& p : partial.points)
            if (! (in >> p.time >> p.frequency >> p.amplitude >> p.bandwidth >> p.phase))
                throw std::runtime_error ("malformed breakpoint in " + path);
        partials.push_back (std::move (partial));
    }
    return partials;
}
