/*
 * Builds a score either from a plain list of notes or from a MIDI file. Both routes turn seconds
 * into sample positions through add(), which also stretches the length, and both finish with
 * sort(), because events are gathered note by note or track by track and not in time order.
 * Trouble with a file comes back as text in the variant.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>

namespace
{
// Standard MIDI files are small; a bigger one is not worth reading into memory.
constexpr juce::int64 largestMidiFile = 16 << 20;

// The timestamps of the returned file are seconds, not ticks; fromMidiFile() relies on that when
// it multiplies them by the sample rate.
std::variant<juce::MidiFile, juce::String> readMidiFile (const juce::File& file)
{
    const auto name = file.getFullPathName();
    if (! file.exists())
        return name + " does not exist";
    if (! file.existsAsFile())
        return name + " is not a regular file";
    if (file.getSize() > largestMidiFile)
        return name + " is too large for a MIDI file (" + juce::String (file.getSize()) + " bytes)";

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return "cannot read " + name + ": " + stream.getStatus().getErrorMessage();
    juce::MidiFile midi;
    int type = 0;
    // Passing true has JUCE pair the note-ons of each track with their note-offs.
    if (! midi.readFrom (stream, true, &type))
        return name + " is not a standard MIDI file, or it is damaged";
    if (type != 0 && type != 1)
        return name + " is a type " + juce::String (type) + " MIDI file; types 0 and 1 are played";
    midi.convertTimestampTicksToSeconds();
    return midi;
}
} // namespace

Score Score::fromNotes (const juce::Array<int>& notes, double rate)
{
    Score score;
    // The number of notes is also the second at which the chord starts, since each note takes one
    // second. Three notes at 48000 Hz start at 0, 48000 and 96000; the chord starts at 144000 and
    // is released at 285600.
    const double chord = notes.size();
    for (int i = 0; i < notes.size(); ++i)
    {
        score.add (i, rate, juce::MidiMessage::noteOn (1, notes[i], 0.8f));
        score.add (i + 0.95, rate, juce::MidiMessage::noteOff (1, notes[i]));
        score.add (chord, rate, juce::MidiMessage::noteOn (1, notes[i], 0.5f));
        score.add (chord + 2.95, rate, juce::MidiMessage::noteOff (1, notes[i]));
    }
    score.sort();
    // Leaves the release room to sound: in the same example the last note-off gives a length of
    // 285601, which this raises to 288000.
    score.length = std::max (score.length, static_cast<juce::int64> (std::llround ((chord + 3.0) * rate)));
    return score;
}

std::variant<Score, juce::String> Score::fromMidiFile (const juce::File& file, double rate, double longestSeconds)
{
    auto read = readMidiFile (file);
    if (auto* error = std::get_if<juce::String> (&read))
        return *error;
    const auto& midi = std::get<juce::MidiFile> (read);

    const double seconds = midi.getLastTimestamp();
    // Written as a negated comparison so that a duration that is not a number is refused too.
    if (! (seconds <= longestSeconds))
        return file.getFullPathName() + " lasts " + juce::String (seconds, 1) + " s; at most " + juce::String (longestSeconds)
            + " s are rendered";

    Score score;
    bool hasNotes = false;
    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* event : *midi.getTrack (track))
        {
            const auto& message = event->message;
            // Meta events (tempo, names, end of track) only mark time; the instrument gets channel messages.
            if (message.isMetaEvent() || message.isSysEx())
                score.length = std::max (score.length, static_cast<juce::int64> (std::llround (message.getTimeStamp() * rate)) + 1);
            else
                score.add (message.getTimeStamp(), rate, message);
            // JUCE treats a note-on of velocity 0 as a note-off, so a file with only those counts
            // as having no notes.
            hasNotes = hasNotes || message.isNoteOn();
        }
    if (! hasNotes)
        return file.getFullPathName() + " holds no notes";
    score.sort();
    return score;
}

void Score::add (double seconds, double rate, const juce::MidiMessage& message)
{
    // Rounds to the nearest sample. The length is a count, hence one more than the position: an
    // event at sample 0 needs one sample rendered to be played.
    const auto position = static_cast<juce::int64> (std::llround (seconds * rate));
    events.push_back ({ position, message });
    length = std::max (length, position + 1);
}

// At one sample, note-offs end the old notes and controllers take effect before new notes start.
void Score::sort()
{
    const auto rank = [] (const juce::MidiMessage& message) { return message.isNoteOff() ? 0 : message.isNoteOn() ? 2 : 1; };
    // Stable, so messages of equal position and rank keep the order they were added in; a bank
    // select stays ahead of the program change that follows it.
    std::stable_sort (events.begin(), events.end(),
                      [rank] (const Event& a, const Event& b)
                      {
                          if (a.position != b.position)
                              return a.position < b.position;
                          return rank (a.message) < rank (b.message);
                      });
}
