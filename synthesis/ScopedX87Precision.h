#pragma once

#include <cstdint>

/** Holds the x87 unit at double precision for its life on 32-bit x86; elsewhere it does nothing.
    The 32-bit build computes on SSE2, but converts 64-bit integers to doubles on the x87 unit, whose
    precision is a per-thread setting that hosts and graphics libraries change (and that CPU emulators
    apply to those conversions): the sound must not depend on the thread that makes it. */
class ScopedX87Precision
{
public:
#if defined(__i386__)
    // Nested scopes (the audio callback around the synthesizer) find the unit set and load nothing.
    ScopedX87Precision() noexcept
    {
        asm volatile ("fnstcw %0" : "=m"(saved));
        const std::uint16_t wanted = static_cast<std::uint16_t> ((saved & ~precisionBits) | doublePrecision);
        changed = wanted != saved;
        if (changed)
            asm volatile ("fldcw %0" : : "m"(wanted));
    }

    ~ScopedX87Precision()
    {
        if (changed)
            asm volatile ("fldcw %0" : : "m"(saved));
    }

private:
    static constexpr std::uint16_t precisionBits = 0x0300, doublePrecision = 0x0200;
    std::uint16_t saved = 0;
    bool changed = false;
#else
    // Declared, not defaulted, so that a guard that does nothing is no unused variable either.
    ScopedX87Precision() noexcept { }
    ~ScopedX87Precision() { }
#endif

    ScopedX87Precision (const ScopedX87Precision&) = delete;
    ScopedX87Precision& operator= (const ScopedX87Precision&) = delete;
};
