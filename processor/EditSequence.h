#pragma once

#include <atomic>
#include <cstdint>

/**
    Counts the edits that change the selection and the global trio together (a press on the
    display, a program, a restore), so that

    - the audio thread can read the two as one consistent snapshot without waiting: an attempt
      fails, and the caller keeps what it had, while any such edit is under way or has begun
      during the read;
    - an edit in progress in the window (a drag, a knob turn) can tell that a program or a
      restore has replaced what it was editing: the generation has moved on.

    Writers may be on any thread, several at once, and may nest (a host can choose a program
    from inside a parameter change); readers never block them.
*/
class EditSequence
{
public:
    /** Brackets one edit: from before its first write to after its last. */
    class Scope
    {
    public:
        explicit Scope (EditSequence& s) noexcept : sequence (s) { sequence.begun.fetch_add (1); }
        ~Scope() { sequence.ended.fetch_add (1); }

    private:
        EditSequence& sequence;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** Advances as each edit begins. */
    [[nodiscard]] std::uint32_t generation() const noexcept { return begun.load(); }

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

private:
    // Sequentially consistent, as are the parameter and edit-state atomics the reads cover.
    std::atomic<std::uint32_t> begun { 0 }, ended { 0 };
};
