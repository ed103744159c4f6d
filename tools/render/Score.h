#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <variant>
#include <vector>

/** Timed MIDI for the instrument: channel messages at sample positions, in playing order. */
class Score
{
public:
    /** One message and the sample at which it happens. */
    struct Event
    {
        juce::int64 position;
        juce::MidiMessage message;
    };

    /** Each note for a second (released 50 ms early), then all of them together for three seconds. */
    static Score fromNotes (const juce::Array<int>& notes, double rate);

    /** Every track of a standard MIDI file of type 0 or 1, tempo changes honoured, lasting at most
        longestSeconds; or one line saying what is wrong with the file. */
    static std::variant<Score, juce::String> fromMidiFile (const juce::File& file, double rate, double longestSeconds);

    /** The events, by position; note-offs come before note-ons at the same sample. */
    const std::vector<Event>& getEvents() const noexcept { return events; }

    /** The samples up to and including the last event (or the end of the MIDI file's tracks). */
    juce::int64 getLength() const noexcept { return length; }

private:
    void add (double seconds, double rate, const juce::MidiMessage& message);
    void sort();

    std::vector<Event> events;
    juce::int64 length = 0;
};
