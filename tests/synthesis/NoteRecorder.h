#pragma once

#include "synthesis/RealtimeSynthesizer.h"

#include <cstddef>
#include <vector>

/** A synthesizer whose note is kept whole: every block it renders is appended to buffer. */
struct NoteRecorder
{
    /** A recorder on the synthesizer's own choice of kernels. */
    NoteRecorder() = default;

    /** A recorder whose synthesizer goes through kernels. */
    explicit NoteRecorder (SegmentKernel::Kernels kernels) : synth (kernels) { }

    /** Renders the next count samples of the note. */
    void render (int count)
    {
        block.assign (static_cast<std::size_t> (count), 0.0f);
        synth.render (block.data(), count);
        buffer.insert (buffer.end(), block.begin(), block.end());
    }

    /** Renders blocks of count samples until the buffer holds at least length samples. */
    void renderTo (std::size_t length, int count)
    {
        while (buffer.size() < length)
            render (count);
    }

    /** Samples from the note start to the end of the installed sound, plus one. */
    std::size_t soundLength() const { return synth.getTables()->bufferLength (synth.getSampleRate()); }

    /** Renders the whole sound in blocks of count samples. */
    void renderSound (int count = 256) { renderTo (soundLength(), count); }

    /** Rewinds the note, as RealtimeSynthesizer::reset, and empties the buffer. */
    void reset (double factor)
    {
        synth.reset (factor);
        buffer.clear();
    }

    RealtimeSynthesizer synth;
    std::vector<double> buffer;
    std::vector<float> block;
};
