#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

/**
    Counts the edits that change the selection and the global trio together (a press on the
    display, a program, a restore), so that

    - the audio thread can read the two as one consistent snapshot without waiting: an attempt
      fails, and the caller keeps what it had, while any such edit is under way or has begun
      during the read;
    - an edit in progress in the window (a drag, a knob turn) can tell that a program or a
      restore has replaced what it was editing: its mark has been overtaken.

    Writers may be on any thread, several at once, and may nest (a host can choose a program
    from inside a parameter change); readers never block them.
*/
class EditSequence
{
public:
    /** Where a window's edit starts from; none when another edit was under way then. */
    using Mark = std::optional<std::uint32_t>;

    /** Brackets one edit: from before its first write to after its last. */
    class Scope
    {
    public:
        explicit Scope (EditSequence& s) noexcept
            : sequence (s), previous (s.begun.fetch_add (1)), outer (innermost)
        {
            innermost = this;
        }

        ~Scope()
        {
            innermost = outer;
            sequence.ended.fetch_add (1);
        }

        /** The mark of a window edit that took `start` and made this edit as its own first step:
            overtaken by any other edit begun since `start`. */
        [[nodiscard]] Mark carry (Mark start) const noexcept
        {
            return start && *start == previous ? Mark (previous + 1) : Mark();
        }

    private:
        friend class EditSequence;

        EditSequence& sequence;
        const std::uint32_t previous;
        const Scope* const outer;

        // The edits open on this thread, innermost first: a reader inside one cannot wait it out.
        inline static thread_local const Scope* innermost = nullptr;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** Brackets a host's whole restore call, from its first line to its last, whether it restores
        or refuses: the VST3 shell drops the gesture ends sent meanwhile, on any thread. */
    class RestoreCall
    {
    public:
        explicit RestoreCall (EditSequence& s) noexcept : sequence (s) { sequence.restores.fetch_add (1); }
        ~RestoreCall() { sequence.restores.fetch_sub (1); }

    private:
        EditSequence& sequence;

        RestoreCall (const RestoreCall&) = delete;
        RestoreCall& operator= (const RestoreCall&) = delete;
    };

    /** Taken as a window's edit starts. */
    [[nodiscard]] Mark mark() const noexcept
    {
        const auto start = begun.load();
        return ended.load() == start ? Mark (start) : Mark();
    }

    /** Whether an edit began since the mark, or was under way when it was taken. */
    [[nodiscard]] bool overtakes (Mark start) const noexcept { return ! start || begun.load() != *start; }

    /** A host's restore call is under way, on any thread: the VST3 shell drops the gesture ends sent meanwhile. */
    [[nodiscard]] bool restoreUnderWay() const noexcept { return restores.load() > 0; }

    /** Runs `read` once; true when no edit was under way at its start or began before its end.
        Wait-free: for the audio thread. */
    template <typename Read>
    bool tryRead (Read&& read) const noexcept
    {
        const auto start = begun.load();

        if (ended.load() != start)
            return false;

        read();
        return begun.load() == start;
    }

    /** Runs `read` until no edit tears it, yielding in between: for the threads that may wait.
        Inside an edit of this very thread, which cannot end meanwhile, it reads at once what this
        thread has written; an edit of another thread that never ends is read through at last. */
    template <typename Read>
    void readConsistently (Read&& read) const
    {
        constexpr int attempts = 1000;

        if (! isUnderWayOnThisThread())
        {
            for (int i = 0; i < attempts; ++i)
            {
                if (tryRead (read))
                    return;

                waits.fetch_add (1);
                std::this_thread::yield();
            }
        }

        read();
    }

    /** How often readConsistently has had to wait, since construction. */
    [[nodiscard]] std::uint32_t waitCount() const noexcept { return waits.load(); }

private:
    [[nodiscard]] bool isUnderWayOnThisThread() const noexcept
    {
        for (auto* scope = Scope::innermost; scope != nullptr; scope = scope->outer)
            if (&scope->sequence == this)
                return true;

        return false;
    }

    // Sequentially consistent, as are the parameter and edit-state atomics the reads cover.
    std::atomic<std::uint32_t> begun { 0 }, ended { 0 };
    std::atomic<int> restores { 0 };
    mutable std::atomic<std::uint32_t> waits { 0 };
};
