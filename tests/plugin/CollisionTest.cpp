// A host restoring projects, restarting its audio engine at other rates and block sizes, and playing,
// while the user analyses a sample in the editor: all at once on one instance.
#include "ConcurrentCalls.h"
#include "InstrumentProbe.h"
#include "ToneStates.h"

#include "tests/host/NoteSpectrum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
using namespace std::chrono_literals;

constexpr auto collisionTime = 2000ms;
constexpr double rates[] = { 44100.0, 48000.0 };
constexpr int blockSizes[] = { 256, 480, 1024 };

/** The host's audio engine: it prepares and releases the instrument, and renders blocks with notes
    only while prepared, never during a prepare or a release (as hosts do). */
class HostEngine
{
public:
    explicit HostEngine (GlossolariaAudioProcessor& instrument) : processor (instrument) { }

    void restart (int round)
    {
        {
            const std::lock_guard<std::mutex> hold (engine);
            processor.releaseResources();
            prepared = false;
        }
        const std::lock_guard<std::mutex> hold (engine);
        rate = rates[round % 2];
        blockSize = blockSizes[round % 3];
        processor.prepareToPlay (rate, blockSize);
        prepared = true;
    }

    void render (int round)
    {
        const std::lock_guard<std::mutex> hold (engine);
        if (! prepared)
            return;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const int note = 57 + round % 24;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note - 7), blockSize / 2);
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

    /** Prepared at the rate of the last restart; the rate. */
    double preparedRate()
    {
        const std::lock_guard<std::mutex> hold (engine);
        if (! prepared)
            processor.prepareToPlay (rate, blockSize);
        prepared = true;
        return rate;
    }

private:
    GlossolariaAudioProcessor& processor;
    std::mutex engine;
    bool prepared = false;
    double rate = rates[0];
    int blockSize = blockSizes[0];
};

/** Picks a tone as the editor does, while no audio runs, so that its values are set at once. */
void chooseInTheEditor (GlossolariaAudioProcessor& processor, ToneStates& tones, double frequency)
{
    const auto path = tones.tone (frequency).getFullPathName().toStdString();
    auto& parameters = processor.getParameterSet();
    parameters.setData ("Last Sample Path", path.data(), path.size(), nullptr);
    parameters.set ("Sample Pitch", frequency, nullptr);
    parameters.set ("Frequency Resolution", 0.8 * frequency, nullptr);
}
} // namespace

TEST (Collision, RestoresEngineRestartsAudioAndTheEditorsAnalysisTogetherLeaveTheLastSoundInTune)
{
    ToneStates tones;
    const juce::MemoryBlock states[] = { tones.stateOf (220.0), tones.stateOf (330.0, true) };

    GlossolariaAudioProcessor processor;
    chooseInTheEditor (processor, tones, 275.0);
    HostEngine engine (processor);
    int restores = 0, restarts = 0, blocks = 0, analyses = 0;
    concurrentcalls::callAtOnce (
        { [&]
          {
              concurrentcalls::repeatFor (collisionTime,
                                          [&]
                                          {
                                              const auto& state = states[restores++ % 2];
                                              processor.setStateInformation (state.getData(), (int) state.getSize());
                                          });
          },
          [&] { concurrentcalls::repeatFor (collisionTime, [&] { engine.restart (restarts++); }); },
          [&] { concurrentcalls::repeatFor (collisionTime, [&] { engine.render (blocks++); }); },
          [&]
          {
              concurrentcalls::repeatFor (collisionTime,
                                          [&]
                                          {
                                              ++analyses;
                                              processor.analyzeSample();
                                          });
          } },
        "a call did not return during the collision");
    RecordProperty ("calls", std::to_string (restores) + " restores, " + std::to_string (restarts) + " restarts, "
                                 + std::to_string (blocks) + " blocks, " + std::to_string (analyses) + " analyses");

    // The last analysis started analysed the values set last, whoever set them; notes play its sound
    // at the rate the engine was prepared for last.
    const double sampleFrequency = tones.frequencyAt (instrumentprobe::samplePath (processor));
    ASSERT_GT (sampleFrequency, 0.0) << instrumentprobe::samplePath (processor);
    EXPECT_TRUE (processor.soundMatchesSettings());
    EXPECT_NEAR (instrumentprobe::loudestFrequency (processor), sampleFrequency, 2.0);

    const double rate = engine.preparedRate();
    const double pitch = processor.getParameterSet().get ("Sample Pitch")->getValue();
    const double expected = 440.0 * sampleFrequency / pitch;
    const auto heard = instrumentprobe::playNote (processor, rate, 69, expected);
    EXPECT_NEAR (notespectrum::cents (heard.frequency, expected), 0.0, 5.0) << "at " << rate << " Hz";
    EXPECT_GT (heard.amplitude, 0.1);
}
