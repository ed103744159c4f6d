#pragma once

#include <atomic>

namespace veldrin
{

/** Counts the readers of storage that is published through an atomic pointer, so that a writer
    can free the storage it replaced once nobody can still be reading it. Readers never block. */
class ReaderCounter
{
public:
    /** Registers a reader; call it before loading the published pointer. */
    void enter() const noexcept { readers.fetch_add (1, std::memory_order_seq_cst); }

    /** Unregisters a reader that has finished with the storage it loaded. */
    void leave() const noexcept { readers.fetch_sub (1, std::memory_order_release); }

    /** Waits until no reader is registered; for non-realtime writers after publishing new storage. */
    void waitForReaders() const noexcept;

    /** Keeps one reader registered for its lifetime. */
    class Scope
    {
    public:
        explicit Scope (const ReaderCounter& counter) noexcept : owner (counter) { owner.enter(); }
        ~Scope() { owner.leave(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        const ReaderCounter& owner;
    };

private:
    mutable std::atomic<int> readers { 0 };
};

} // namespace veldrin
