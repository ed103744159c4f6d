#pragma once

#include "MessageThreadRelay.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

/** Estimates a chosen sample's pitch on a thread of its own and hands the result to the message
    thread, so that the window stays responsive while a long file is read. Create, start, stop and
    destroy it on the message thread; destroying it stops the estimate and drops its result. */
class PitchEstimationJob : private juce::Thread
{
public:
    /** onEstimated gets the pitch (0 when none was found) on the message thread. */
    explicit PitchEstimationJob (std::function<void (double)> onEstimated);
    ~PitchEstimationJob() override;

    /** Estimates the pitch of what reader holds; an estimate still running is dropped. */
    void start (std::unique_ptr<juce::AudioFormatReader> reader);

    /** Drops a running estimate and a result not yet delivered. */
    void stop();

private:
    void run() override;
    void deliver();

    std::function<void (double)> onEstimated;
    std::unique_ptr<juce::AudioFormatReader> source;
    std::atomic<double> result { 0.0 };
    MessageThreadRelay relay { [this] { deliver(); } };
};
