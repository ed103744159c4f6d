/*
 * Runs parameter requests from several threads at once and checks that none is lost, repeated,
 * reordered or torn. In the first test, four producers write while other threads drain events,
 * change an observer list and read the text; exact counts are compared once all have stopped. The
 * second test checks that a single drain ends even though producers keep adding events. Its
 * observer stalls the drain on purpose and records each applied value.
 */
#include "TestSupport.h"

#include "parameters/ConcurrentParameterSet.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace veldrin;
using test::RecordingObserver;
using test::waitUntil;

namespace
{
constexpr int requestsPerProducer = 2000;

class CountingObserver : public ParameterObserver
{
public:
    explicit CountingObserver (bool realtime) : realtimePriority (realtime) { }
    bool isRealtimePriority() const override { return realtimePriority; }
    void onParameterUpdated (const Parameter*) override { calls.fetch_add (1); }
    int count() const { return calls.load(); }

private:
    const bool realtimePriority;
    // Atomic because notifications and the test's own checks can come from different threads.
    std::atomic<int> calls { 0 };
};

/** Counts the replaced texts it frees: one per applied request once its event is deleted. */
class DisposalCountingString : public StringParameter
{
public:
    DisposalCountingString (const std::string& name, std::atomic<int>& disposalTally)
        : StringParameter (name, ""),
          tally (disposalTally) { }

    void disposeValue (std::unique_ptr<std::string> previous) override
    {
        // The base class disposes of the text first, so by the time the tally rises that call has
        // finished.
        StringParameter::disposeValue (std::move (previous));
        ++tally;
    }

private:
    std::atomic<int>& tally;
};

/** A text that is empty or one of the numbers the producer sends: anything else is torn. */
bool isRequestedText (const std::string& text)
{
    if (text.empty())
        return true;
    // Checking the length and the digits first means that stoi can neither throw nor overflow an
    // int.
    if (text.size() > 5 || text.find_first_not_of ("0123456789") != std::string::npos)
        return false;
    const int number = std::stoi (text);
    return number >= 1 && number <= requestsPerProducer;
}

// The parameter says whether direct dispatch is switched on.
class Stress : public testing::TestWithParam<bool>
{
};

TEST_P (Stress, EveryRequestIsAppliedAnnouncedAndFreed)
{
    constexpr int n = requestsPerProducer;
    // The tally and the observers are declared before the set. Locals are destroyed in reverse
    // order, so they outlive the parameters that refer to them.
    std::atomic<int> disposals { 0 };
    CountingObserver realtime[3] { CountingObserver (true), CountingObserver (true), CountingObserver (true) };
    CountingObserver normal[3] { CountingObserver (false), CountingObserver (false), CountingObserver (false) };
    CountingObserver hostRealtime (true), churning (false);
    RecordingObserver hostNormal (false);

    ConcurrentParameterSet set;
    // The first request for this parameter is 1, which is already its value. The test still
    // expects n notifications, so a request is announced even when it changes nothing.
    Parameter* numbers = set.add (new FrequencyParameter ("Numbers", 1.0, 1.0e6, 1.0));
    Parameter* scaled = set.add (new FrequencyParameter ("Scaled", 50.0, 10000.0, 440.0));
    Parameter* text = set.add (new DisposalCountingString ("Text", disposals));
    Parameter* host = set.add (new FrequencyParameter ("Host", 50.0, 10000.0, 440.0));
    const Parameter* requested[3] = { numbers, scaled, text };
    for (int i = 0; i < 3; ++i)
    {
        set.get (size_t (i))->addObserver (&realtime[i]);
        set.get (size_t (i))->addObserver (&normal[i]);
    }
    host->addObserver (&hostRealtime);
    host->addObserver (&hostNormal);
    if (GetParam())
        set.enableDirectDispatch();

    std::atomic<bool> stop { false };
    std::atomic<bool> tornText { false };
    std::vector<std::thread> producers;
    producers.emplace_back (
        [&]
        {
            for (int i = 1; i <= n; ++i)
                set.set (numbers, i, nullptr);
        });
    producers.emplace_back (
        [&]
        {
            for (int i = 1; i <= n; ++i)
                set.setScaled (scaled, double (i) / n, nullptr);
        });
    producers.emplace_back (
        [&]
        {
            for (int i = 1; i <= n; ++i)
            {
                // The payload dies at the end of each pass, so setData has to be finished with the
                // pointer when it returns.
                const std::string payload = std::to_string (i);
                set.setData (text, payload.data(), payload.size(), nullptr);
            }
        });
    producers.emplace_back (
        [&]
        {
            // Index 3 is the "Host" parameter, the fourth one added.
            for (int i = 1; i <= n; ++i)
                set.setScaledFromHost (3, double (i) / n);
        });

    // This thread is the only one that processes events while the producers run; the test's thread
    // flushes only after joining it.
    std::thread consumer (
        [&]
        {
            while (! stop.load())
                set.processRealtimeEvents();
        });
    // Changes the observer list while notifications go through it. How often this observer is
    // called depends on timing, so its count is not checked.
    std::thread churner (
        [&]
        {
            while (! stop.load())
            {
                numbers->addObserver (&churning);
                numbers->removeObserver (&churning);
            }
        });
    // Reads the text while it is being replaced; any result other than a complete old or new text
    // sets tornText.
    std::thread reader (
        [&]
        {
            while (! stop.load())
                if (! isRequestedText (text->getDisplayText()))
                    tornText = true;
        });

    // The producers finish first, so the other threads stay busy for the whole run. The flush then
    // handles whatever the consumer left in the queue.
    for (auto& producer : producers)
        producer.join();
    stop = true;
    consumer.join();
    churner.join();
    reader.join();
    set.flushRealtimeEvents();

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (realtime[i].count(), n) << requested[i]->getName();
        // Normal observers may be told later than realtime ones, so their counts are waited for
        // instead of read once.
        EXPECT_TRUE (waitUntil ([&] { return normal[i].count() == n; })) << requested[i]->getName();
    }
    // Each of the 2000 requests replaces one text: the starting text and then "1" to "1999". The
    // last one, "2000", is still held by the parameter.
    EXPECT_TRUE (waitUntil ([&] { return disposals.load() == n; }));
    EXPECT_FALSE (tornText.load());
    // Each parameter has a single producer, so the value of its last request must be the final
    // one.
    EXPECT_EQ (numbers->getValue(), n);
    EXPECT_NEAR (scaled->getValue(), 10000.0, 1e-9);
    EXPECT_EQ (text->getDisplayText(), std::to_string (n));

    EXPECT_NEAR (host->getValue(), 10000.0, 1e-9);
    // Host requests need not be announced one by one. What matters is that the last value a normal
    // observer sees is the final value.
    EXPECT_GE (hostRealtime.count(), 1);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            const auto values = hostNormal.seenValues();
            return ! values.empty() && values.back() == host->getValue();
        }));
}

INSTANTIATE_TEST_SUITE_P (DirectDispatch, Stress, testing::Bool());
} // namespace

namespace
{
constexpr int numProducers = 3;

/** Records, per parameter, the values a drain applies; the first notification after arm waits
    until the producers have requested more (or have all finished), so that a drain that does not
    stop at the events it found would see them. */
class SequenceObserver : public ParameterObserver
{
public:
    SequenceObserver (Parameter* const (&watched)[numProducers], std::atomic<long>& requestTally, std::atomic<int>& finishedTally)
        : parameters (watched),
          requests (requestTally),
          finished (finishedTally)
    {
    }

    bool isRealtimePriority() const override { return true; }

    void onParameterUpdated (const Parameter* parameter) override
    {
        // The exchange lets only the first notification after arming stall; later ones go straight
        // on to recording.
        if (armed.exchange (false))
        {
            requestsAtFirstEvent = requests.load();
            const long target = requestsAtFirstEvent + 200;
            // Without the check on finished producers, this loop would never end once no further
            // requests could come.
            while (requests.load() < target && finished.load() < numProducers)
                std::this_thread::yield();
        }
        for (int i = 0; i < numProducers; ++i)
            if (parameter == parameters[i])
                values[i].push_back (parameter->getValue());
        // A plain counter is enough because this test drains only on its own thread, and realtime
        // observers are called from the drain.
        ++handled;
    }

    /** True when every parameter saw 1, 2, 3, ... in order, nothing skipped. */
    bool sequencesAreUnbroken() const
    {
        // Entry k must be k + 1. This finds gaps and swaps but not a missing tail, which the test
        // catches by comparing handled with the number of requests.
        for (const auto& sequence : values)
            for (size_t k = 0; k < sequence.size(); ++k)
                if (sequence[k] != double (k + 1))
                    return false;
        return true;
    }

    Parameter* const (&parameters)[numProducers];
    std::atomic<long>& requests;
    std::atomic<int>& finished;
    std::vector<double> values[numProducers];
    long handled = 0;
    long requestsAtFirstEvent = 0; // read when an armed drain handles its first event
    std::atomic<bool> armed { false };
};

class BoundedDrain : public testing::TestWithParam<bool>
{
};

TEST_P (BoundedDrain, HandlesOnlyTheEventsQueuedWhenItBeganWhileProducersKeepWriting)
{
    const bool flush = GetParam();
    constexpr long maxRequestsPerProducer = 20000;
    ConcurrentParameterSet set;
    Parameter* parameters[numProducers];
    // The starting value of 1.0e9 is far above the highest request of 20000, so no request matches
    // it.
    for (int i = 0; i < numProducers; ++i)
        parameters[i] = set.add (new FrequencyParameter ("P" + std::to_string (i), 1.0, 1.0e9, 1.0e9));
    std::atomic<long> requests { 0 };
    std::atomic<int> finished { 0 };
    SequenceObserver observer (parameters, requests, finished);
    for (Parameter* parameter : parameters)
        parameter->addObserver (&observer);

    std::atomic<bool> stop { false };
    std::vector<std::thread> producers;
    for (Parameter* parameter : parameters)
        producers.emplace_back (
            [&, parameter]
            {
                for (long k = 1; k <= maxRequestsPerProducer && ! stop.load(); ++k)
                {
                    set.set (parameter, double (k), nullptr);
                    // Counted only after set has returned, so each producer can have one event
                    // queued that is not yet in the tally.
                    ++requests;
                }
                ++finished;
            });
    // Waits for a backlog, so that the first drain has plenty of events to handle.
    ASSERT_TRUE (waitUntil ([&] { return requests.load() >= 1000; }));

    const auto drain = [&]
    {
        // Read before the drain starts, which makes it a lower limit for what the drain must
        // handle.
        const long requestedAtStart = requests.load();
        observer.armed = true;
        if (flush)
            set.flushRealtimeEvents();
        else
            EXPECT_TRUE (set.processRealtimeEvents());
        // Every request that had returned is handled. The drain counts its events before it
        // handles the first, so it takes at most the requests that had returned by then and one
        // under way per producer; the 200 made while it stalls in its first event wait.
        EXPECT_GE (observer.handled, requestedAtStart);
        // Both limits compare running totals. If 1500 requests had returned at the first event, at
        // most 1503 may be handled, although the stall lets the tally climb to about 1700.
        EXPECT_LE (observer.handled, observer.requestsAtFirstEvent + numProducers);
    };
    drain();
    // The second drain begins with the events that the first one left behind, so it shows that
    // they were kept and stay in order.
    drain();

    stop = true;
    for (auto& producer : producers)
        producer.join();
    // With all producers joined, nothing new can arrive, so after this flush the two totals must
    // be equal.
    set.flushRealtimeEvents();
    EXPECT_EQ (observer.handled, requests.load());
    EXPECT_TRUE (observer.sequencesAreUnbroken());
    // The observer was declared after the set and is destroyed before it, so the parameters must
    // not keep pointers to it.
    for (Parameter* parameter : parameters)
        parameter->removeObserver (&observer);
}

// Names the two runs after the call they use: true drains with flushRealtimeEvents, false with
// processRealtimeEvents.
INSTANTIATE_TEST_SUITE_P (AudioBlockAndFlush, BoundedDrain, testing::Bool(),
                          [] (const auto& info) { return info.param ? "Flush" : "AudioBlock"; });
} // namespace
