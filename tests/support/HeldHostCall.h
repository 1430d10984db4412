#pragma once

#include <atomic>
#include <functional>
#include <thread>

/**
    A host's call made on a thread of the host's own, held up part-way by a listener of the host's,
    so that a test can use the window on the message thread in the middle of it.
*/
class HeldHostCall
{
public:
    ~HeldHostCall()
    {
        if (thread.joinable())
            finish();
    }

    /** Makes the call on the host's thread; returns once the call is held. */
    void start (std::function<void()> call)
    {
        thread = std::thread (std::move (call));

        while (! held.load())
            std::this_thread::yield();
    }

    /** From inside the call: waits there until `finish`. Holds only once. */
    void holdHere()
    {
        if (held.exchange (true))
            return;

        while (! resume.load())
            std::this_thread::yield();
    }

    /** Lets the call go on and waits for it to return. */
    void finish()
    {
        resume.store (true);
        thread.join();
    }

private:
    std::thread thread;
    std::atomic<bool> held { false }, resume { false };
};
