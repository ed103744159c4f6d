/*
 * Exercises how ConcurrentParameterSet takes change requests, applies them and announces them.
 * Requests arrive through a queue or by parameter index from the host; they take effect at
 * processRealtimeEvents, or at once after enableDirectDispatch. Realtime observers hear of a
 * change on the thread that applies it, others later on a dispatcher thread, so tests check the
 * former directly and wait for the latter. Most tests share one fixture, while the shutdown test
 * builds its own set because destroying it is the point.
 */
#include "TestSupport.h"

#include "parameters/BooleanParameter.h"
#include "parameters/ConcurrentParameterSet.h"
#include "parameters/DataEvent.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace veldrin;
using test::RecordingObserver;
using test::waitUntil;

namespace
{
const double midPitch = std::sqrt (50.0 * 10000.0);

/** Records like RecordingObserver, but its first notification waits until the gate opens. */
class GatedObserver : public RecordingObserver
{
public:
    using RecordingObserver::RecordingObserver;

    void onParameterUpdated (const Parameter* parameter) override
    {
        // exchange returns the previous value, so only the first call waits. The flag is raised
        // before the wait, which lets a test know that the notifying thread is held here.
        const bool first = ! entered.exchange (true);
        if (first)
            while (! opened.load())
                std::this_thread::yield();
        RecordingObserver::onParameterUpdated (parameter);
    }

    std::atomic<bool> entered { false };
    std::atomic<bool> opened { false };
};

class Dispatch : public testing::Test
{
protected:
    // The order of adding fixes the indices used by host requests: pitch is 0, path 1 and reverse
    // 2.
    Dispatch()
    {
        for (Parameter* parameter : { static_cast<Parameter*> (pitch), static_cast<Parameter*> (path), static_cast<Parameter*> (reverse) })
        {
            set->add (parameter);
            parameter->addObserver (&realtime);
            parameter->addObserver (&normal);
        }
    }

    // Members are destroyed in reverse order, so the observers outlive the set and its dispatcher
    // thread.
    RecordingObserver realtime { true };
    RecordingObserver normal { false };
    std::unique_ptr<ConcurrentParameterSet> set = std::make_unique<ConcurrentParameterSet>();
    FrequencyParameter* pitch = new FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0);
    StringParameter* path = new StringParameter ("Last Sample Path", "");
    BooleanParameter* reverse = new BooleanParameter ("Reverse");
};

class DirectDispatch : public Dispatch,
                       public testing::WithParamInterface<bool>
{
};

TEST_P (DirectDispatch, DecidesWhetherChangesApplyAtOnceOrAtTheNextDrain)
{
    const bool direct = GetParam();
    if (direct)
        set->enableDirectDispatch();

    // Four requests touch three parameters; the last reaches the pitch again through its host
    // index and replaces 500 Hz with the middle of the range.
    set->set (pitch, 500.0, nullptr);
    set->setScaled (reverse, 0.9, nullptr);
    set->setData (path, "x.wav", 5, nullptr);
    set->setScaledFromHost (0, 0.5);

    EXPECT_NEAR (pitch->getValue(), direct ? midPitch : 440.0, 1e-9);
    EXPECT_EQ (reverse->getValue(), direct ? 1.0 : 0.0);
    EXPECT_EQ (path->getDisplayText(), direct ? "x.wav" : "");
    EXPECT_EQ (realtime.count(), direct ? 4 : 0);

    // In direct mode nothing is left to apply, so the count stays at 4; otherwise this call
    // applies everything.
    EXPECT_TRUE (set->processRealtimeEvents());
    EXPECT_NEAR (pitch->getValue(), midPitch, 1e-9);
    EXPECT_EQ (reverse->getValue(), 1.0);
    EXPECT_EQ (path->getDisplayText(), "x.wav");
    EXPECT_EQ (realtime.count(), 4);
    EXPECT_TRUE (waitUntil ([this] { return normal.count() == 4; }));
}

INSTANTIATE_TEST_SUITE_P (Modes, DirectDispatch, testing::Bool());

TEST_F (Dispatch, EveryAppliedChangeIsAnnouncedEvenWithoutAChange)
{
    set->enableDirectDispatch();
    // The pitch already is 440, yet both requests count as applied changes and are announced. A
    // host echo of the current value, in contrast, stays silent.
    set->set (pitch, 440.0, nullptr);
    set->set (pitch, 440.0, nullptr);
    EXPECT_EQ (realtime.count(), 2);
    EXPECT_TRUE (waitUntil ([this] { return normal.count() == 2; }));
}

TEST_F (Dispatch, TheSenderIsNotToldOfItsOwnChange)
{
    RecordingObserver sender (false), realtimeSender (true), last (false);
    for (ParameterObserver* observer : { &sender, &realtimeSender, &last })
        pitch->addObserver (observer);
    set->enableDirectDispatch();

    // Of the three changes, sender misses the first and realtimeSender the second, so each ends
    // with 2. The third has no sender and reaches everyone.
    set->set (pitch, 500.0, &sender);
    set->setScaled (pitch, 0.5, &realtimeSender);
    set->set (pitch, 700.0, nullptr);

    // Observers are told in list order and events in request order: once the last observer
    // heard all three, every walk is complete.
    ASSERT_TRUE (waitUntil ([&last] { return last.count() == 3; }));
    EXPECT_EQ (realtime.count(), 3);
    EXPECT_EQ (normal.count(), 3);
    EXPECT_EQ (sender.count(), 2);
    EXPECT_EQ (realtimeSender.count(), 2);
    // These observers are locals that die before the fixture's set, so they must be detached here.
    for (ParameterObserver* observer : { &sender, &realtimeSender, &last })
        pitch->removeObserver (observer);
}

TEST_F (Dispatch, ObserversAreToldOnTheThreadOfTheirPriority)
{
    // Still queued at this point, so the thread that drains applies it: the audio thread. The
    // later change to 600 Hz is applied directly on the test's own thread.
    set->set (pitch, 500.0, nullptr);
    std::thread::id audioThread;
    std::thread audio (
        [&]
        {
            audioThread = std::this_thread::get_id();
            set->processRealtimeEvents();
        });
    audio.join();

    set->enableDirectDispatch();
    set->set (pitch, 600.0, nullptr);
    ASSERT_TRUE (waitUntil ([this] { return normal.count() == 2; }));

    const auto realtimeThreads = realtime.seenThreads();
    // One entry per change, in the order of application.
    const std::vector<std::thread::id> expected { audioThread, std::this_thread::get_id() };
    EXPECT_EQ (realtimeThreads, expected);

    const auto normalThreads = normal.seenThreads();
    // Both announcements come from one dispatcher thread, which is neither of the threads that
    // applied the changes.
    EXPECT_EQ (normalThreads[0], normalThreads[1]);
    EXPECT_NE (normalThreads[0], audioThread);
    EXPECT_NE (normalThreads[0], std::this_thread::get_id());
}

TEST_F (Dispatch, ManyChangesBeforeOneDrainArriveInOrder)
{
    std::vector<double> requested;
    // Queued requests are not merged: the 50 values from 101 to 150 must each be applied and
    // announced. Host requests for one parameter behave differently and keep just the latest.
    for (int i = 1; i <= 50; ++i)
    {
        requested.push_back (100.0 + i);
        set->set (pitch, requested.back(), nullptr);
    }
    EXPECT_TRUE (set->processRealtimeEvents());
    EXPECT_EQ (realtime.seenValues(), requested);
    EXPECT_TRUE (waitUntil ([this] { return normal.count() == 50; }));
}

TEST_F (Dispatch, RequestsFromARealtimeObserverJoinTheDrainInProgress)
{
    struct Chained : ParameterObserver
    {
        ConcurrentParameterSet* set;
        Parameter* target;
        double value;
        bool isRealtimePriority() const override { return true; }
        // Issues a new request from inside a notification, while the set is still draining.
        void onParameterUpdated (const Parameter*) override { set->set (target, value, nullptr); }
    } chained;
    chained.set = set.get();
    chained.target = pitch;
    reverse->addObserver (&chained);
    set->enableDirectDispatch();

    chained.value = 900.0;
    // When this call returns, the nested request for 900 Hz must have been applied too, not left
    // for a later drain.
    set->set (reverse, 1.0, nullptr);
    EXPECT_EQ (pitch->getValue(), 900.0);

    chained.value = 800.0;
    // Index 2 is the reverse switch, so the same chain now starts from the host path.
    set->setScaledFromHost (2, 0.0);
    EXPECT_EQ (pitch->getValue(), 800.0) << "a request made while a host change is applied";
    reverse->removeObserver (&chained);
}

TEST_F (Dispatch, TheAudioDrainSkipsWhileAnotherThreadDrains)
{
    GatedObserver gate (true);
    pitch->addObserver (&gate);
    set->enableDirectDispatch();

    // Direct dispatch makes this thread drain the queue itself; it then hangs in the gate's first
    // notification with the drain still in progress.
    std::thread requester ([this] { set->set (pitch, 500.0, nullptr); });
    ASSERT_TRUE (waitUntil ([&gate] { return gate.entered.load(); }));
    // The call must report false at once instead of waiting, since an audio thread cannot afford
    // to block.
    EXPECT_FALSE (set->processRealtimeEvents());
    // The gate has to open before the join, or the requester would never finish.
    gate.opened = true;
    requester.join();

    EXPECT_TRUE (set->processRealtimeEvents());
    EXPECT_EQ (pitch->getValue(), 500.0);
    pitch->removeObserver (&gate);
}

// copied tells whether the event should hold its own copy of the bytes; applied is the text
// expected afterwards.
struct PayloadCase
{
    const char* data;
    size_t size;
    bool copied;
    std::string applied;
};

void PrintTo (const PayloadCase& c, std::ostream* out)
{
    *out << (c.data != nullptr ? "data" : "null data") << " of " << c.size << " bytes";
}

class DataEvents : public testing::TestWithParam<PayloadCase>
{
};

TEST_P (DataEvents, CopyThePayloadAndApplyIt)
{
    // Starting from "old" shows that even an empty payload is applied: the text is cleared.
    StringParameter path ("Last Sample Path", "old");
    auto event = std::make_unique<DataEvent> (&path, GetParam().data, GetParam().size, nullptr);

    EXPECT_EQ (event->getSize(), GetParam().size);
    EXPECT_EQ (event->getValue(), 0.0);
    EXPECT_TRUE (event->isRealtime());
    if (GetParam().copied)
    {
        ASSERT_NE (event->getData(), nullptr);
        // A different address proves a copy, so the sender's buffer need not outlive the request.
        EXPECT_NE (event->getData(), static_cast<const void*> (GetParam().data));
        EXPECT_EQ (std::string (static_cast<const char*> (event->getData()), GetParam().size), GetParam().applied);
    }
    else
    {
        EXPECT_EQ (event->getData(), nullptr);
    }

    event->apply();
    EXPECT_EQ (path.getDisplayText(), GetParam().applied);
    // Applying uses the payload up; the event holds no data afterwards.
    EXPECT_EQ (event->getData(), nullptr);
}

// The size counts, not a terminator: "a\0b" keeps all 3 bytes, and its expected string needs an
// explicit length for the same reason. A size of zero or a null pointer yields no data, whatever
// the other field says.
INSTANTIATE_TEST_SUITE_P (Payloads, DataEvents,
                          testing::Values (PayloadCase { "a.wav", 5, true, "a.wav" },
                                           PayloadCase { "a\0b", 3, true, std::string ("a\0b", 3) }, PayloadCase { "a.wav", 0, false, "" },
                                           PayloadCase { nullptr, 4, false, "" }));

TEST_F (Dispatch, HostChangesApplyAtTheNextDrainOrAtOnce)
{
    // Two host values for one index before a drain leave just the second, so a single change is
    // announced. Index 7 matches none of the three parameters and has no effect.
    set->setScaledFromHost (0, 1.0);
    set->setScaledFromHost (0, 0.5);
    set->setScaledFromHost (7, 0.9);
    EXPECT_EQ (pitch->getValue(), 440.0);
    EXPECT_TRUE (set->processRealtimeEvents());
    EXPECT_NEAR (pitch->getValue(), midPitch, 1e-9);
    EXPECT_EQ (realtime.count(), 1);

    set->enableDirectDispatch();
    set->setScaledFromHost (2, 1.0);
    EXPECT_EQ (reverse->getValue(), 1.0);
    EXPECT_EQ (realtime.count(), 2);
    ASSERT_TRUE (waitUntil ([this] { return normal.count() == 2; }));
    EXPECT_EQ (normal.seenValues().back(), 1.0);
}

TEST_F (Dispatch, HostChangesWhileANotificationIsPendingEndWithTheLastValue)
{
    // With normal priority the gate holds the dispatcher thread, while the test's own thread can
    // keep draining.
    GatedObserver gate (false);
    pitch->addObserver (&gate);

    const double scaled[] = { 0.1, 0.2, 0.3, 0.4, 0.5 };
    for (const double value : scaled)
    {
        set->setScaledFromHost (0, value);
        set->processRealtimeEvents();
        // The first pass waits until the dispatcher is held; later passes find the flag already
        // set.
        ASSERT_TRUE (waitUntil ([&gate] { return gate.entered.load(); }));
    }
    // Realtime observers hear all five changes, because the test's thread applies and announces
    // each one itself.
    EXPECT_EQ (realtime.count(), 5);
    EXPECT_NEAR (pitch->getValue(), midPitch, 1e-9);

    gate.opened = true;
    ASSERT_TRUE (waitUntil (
        [this]
        {
            const auto values = normal.seenValues();
            return ! values.empty() && values.back() == pitch->getValue();
        }));
    // The gate was added after normal and is told later, so it may lag behind by one notification.
    ASSERT_TRUE (waitUntil ([&] { return gate.count() == normal.count(); }));
    EXPECT_GE (gate.count(), 1);
    // Announcements that pile up behind the gate are merged, so fewer than five arrive, but the
    // last must carry the final value.
    EXPECT_LT (gate.count(), 5);
    EXPECT_EQ (gate.seenValues().back(), pitch->getValue());
    pitch->removeObserver (&gate);
}

/** Counts the changes of a parameter that the test outlives. */
class TalliedFrequency : public FrequencyParameter
{
public:
    TalliedFrequency (std::atomic<int>& changeTally) : FrequencyParameter ("Tallied", 50.0, 10000.0, 440.0), tally (changeTally) { }

protected:
    void onValueChanged() override { ++tally; }

private:
    // A reference to the test's counter stays readable after the set has destroyed the parameter.
    std::atomic<int>& tally;
};

/** Stands in for a request made while the set is stopping: reports when it is released. */
class ProbeEvent : public Event
{
public:
    ProbeEvent (Parameter* parameter, std::atomic<bool>& releasedFlag) : Event (parameter, 0.0, nullptr), released (releasedFlag) { }

    bool detach() override
    {
        // Raises the flag that ends the loop in StallingObserver.
        released = true;
        return true;
    }

private:
    std::atomic<bool>& released;
};

/** Blocks the dispatcher thread in its first notification until the set refuses new events. */
class StallingObserver : public ParameterObserver
{
public:
    bool isRealtimePriority() const override { return false; }

    void onParameterUpdated (const Parameter*) override
    {
        ++calls;
        entered = true;
        // First stage: hold the dispatcher until the test has queued its remaining changes.
        while (! proceed.load())
            std::this_thread::yield();
        std::atomic<bool> refused { false };
        // Second stage: keep offering events until one is released, which shows that the set is
        // stopping. Returning earlier could let the dispatcher announce the queued changes before
        // shutdown begins.
        while (! refused.load())
        {
            set->schedule (new ProbeEvent (target, refused));
            std::this_thread::yield();
        }
    }

    // Both pointers must be filled in before the observer is attached, because the callback uses
    // them unchecked.
    ConcurrentParameterSet* set = nullptr;
    Parameter* target = nullptr;
    std::atomic<int> calls { 0 };
    std::atomic<bool> entered { false };
    std::atomic<bool> proceed { false };
};

TEST (ParameterSetShutdown, DropsQueuedEventsUnappliedAndUnannounced)
{
    std::atomic<int> changes { 0 };
    StallingObserver stalling;
    RecordingObserver realtime (true), normal (false);
    auto set = std::make_unique<ConcurrentParameterSet>();
    stalling.set = set.get();
    Parameter* parameter = set->add (new TalliedFrequency (changes));
    stalling.target = parameter;
    // Being first in the list, the stalling observer also delays normal, which hears of the first
    // change once the stall ends.
    parameter->addObserver (&stalling);
    parameter->addObserver (&normal);
    parameter->addObserver (&realtime);

    set->set (parameter, 1000.0, nullptr);
    set->processRealtimeEvents();
    ASSERT_TRUE (waitUntil ([&stalling] { return stalling.entered.load(); }));
    // This change is applied and reaches the realtime observer, but its announcement to the others
    // has to wait behind the stalled one.
    set->set (parameter, 2000.0, nullptr);
    set->processRealtimeEvents();
    // No drain follows, so this request is still queued when the set goes away.
    set->set (parameter, 3000.0, nullptr);

    // Must precede the reset: the dispatcher would otherwise stay in the first wait and never
    // notice the shutdown.
    stalling.proceed = true;
    set.reset();

    // 1000 and 2000 were applied, 3000 was not. The dispatcher finished announcing the first
    // change and dropped the second, hence one call for each normal observer.
    EXPECT_EQ (changes.load(), 2);
    EXPECT_EQ (realtime.count(), 2);
    EXPECT_EQ (stalling.calls.load(), 1);
    EXPECT_EQ (normal.count(), 1);
}
} // namespace

namespace
{
/** One request to the pitch, by the host's slot or by the set's queue. */
struct Request
{
    bool fromHost;
    double value; // scaled for the host, Hz for the queue
};

struct OrderCase
{
    const char* name;
    std::vector<Request> requests;
    double expectedHz;
};

void PrintTo (const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

// The position of 440 Hz on the logarithmic 0..1 scale, about 0.41.
const double scaled440 = std::log (440.0 / 50.0) / std::log (10000.0 / 50.0);

class RequestOrder : public Dispatch,
                     public testing::WithParamInterface<OrderCase>
{
};
} // namespace

TEST_P (RequestOrder, TheLastRequestWinsWhicheverPathItTook)
{
    for (const auto& request : GetParam().requests)
    {
        if (request.fromHost)
            set->setScaledFromHost (0, request.value);
        else
            set->set (pitch, request.value, nullptr);
    }
    // All requests of a case are pending at this single drain, so their order has to survive
    // across the two paths.
    EXPECT_TRUE (set->processRealtimeEvents());
    EXPECT_NEAR (pitch->getValue(), GetParam().expectedHz, 1e-9);
}

// The first case sends 440 Hz back rounded to float. Converting that number could miss by up to
// about 3.5e-5 Hz, far beyond the 1e-9 allowed, so the original value has to be kept. The lambda
// turns the case names into test names, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P (
    Paths, RequestOrder,
    testing::Values (OrderCase { "HostMovesThenEchoesTheOriginalBack", { { true, 0.7 }, { true, double (float (scaled440)) } }, 440.0 },
                     OrderCase { "HostThenQueue", { { true, 0.2 }, { false, 1000.0 } }, 1000.0 },
                     OrderCase { "QueueThenHost", { { false, 1000.0 }, { true, 0.5 } }, midPitch },
                     OrderCase { "HostQueueHost", { { true, 0.2 }, { false, 1000.0 }, { true, 0.5 } }, midPitch },
                     OrderCase { "QueueHostQueue", { { false, 1000.0 }, { true, 0.2 }, { false, 300.0 } }, 300.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Dispatch, HostEchoOfTheCurrentValueKeepsItExactAndSilent)
{
    set->setScaledFromHost (0, double (float (scaled440)));
    EXPECT_TRUE (set->processRealtimeEvents());
    // Exact equality is intended: the rounded echo must neither shift the stored value nor notify
    // anyone.
    EXPECT_EQ (pitch->getValue(), 440.0);
    EXPECT_EQ (realtime.count(), 0);
}
