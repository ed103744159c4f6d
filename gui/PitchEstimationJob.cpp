/*
 * Runs one pitch estimate at a time: start() hands the reader to the thread, run() stores the
 * pitch and asks the relay for a call, and deliver() passes it on.
 */
#include "PitchEstimationJob.h"

#include "analysis/SamplePitchEstimator.h"

PitchEstimationJob::PitchEstimationJob (std::function<void (double)> callback)
    : juce::Thread ("Pitch estimation"),
      onEstimated (std::move (callback))
{
}

PitchEstimationJob::~PitchEstimationJob()
{
    stop();
}

void PitchEstimationJob::start (std::unique_ptr<juce::AudioFormatReader> reader)
{
    stop();
    source = std::move (reader);
    startThread();
}

void PitchEstimationJob::stop()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    // Comes after the wait, because a run that was just ending could still request a delivery.
    relay.cancel();
}

void PitchEstimationJob::run()
{
    const auto pitch = SamplePitchEstimator::estimate (*source, [this] { return threadShouldExit(); });
    source.reset();
    if (! pitch.has_value() || threadShouldExit())
        return;
    result = *pitch;
    relay.request();
}

void PitchEstimationJob::deliver()
{
    onEstimated (result.load());
}
