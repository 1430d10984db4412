#pragma once

/**
    Decides when a picture that a component draws over an area needs that area repainted, given a
    key from which the picture follows (equal keys draw equal pixels).

    The area is asked for whenever the key differs from the one last asked for. A paint may also
    come from some other region (a child, an exposed part of the window) after the key changed:
    the new picture then shows only there, so the next check asks for the whole area again.
*/
template <typename Key>
class RepaintTracker
{
public:
    /** At a tick: true when the area must be repainted to show the picture of `now`. */
    bool needsRepaint (const Key& now)
    {
        if (asked && ! strayPaint && now == lastAsked)
            return false;

        lastAsked = now;
        asked = true;
        strayPaint = false;
        return true;
    }

    /** From paint: the key the picture was just drawn from, over whatever region was painted. */
    void painted (const Key& drawn)
    {
        if (! asked || ! (drawn == lastAsked))
            strayPaint = true;
    }

    /** Something the key does not hold has changed: the next check asks for the area. */
    void forget() { asked = false; }

private:
    Key lastAsked {};
    bool asked = false;
    bool strayPaint = false;
};
