#pragma once

#include "Canvas.h"

namespace art
{
/** What tells the four backgrounds apart. */
struct BackgroundVariant
{
    bool extendedScale;
    bool cutSelected;
};

/** The whole panel at twice the window's size. */
juce::Image drawBackground (BackgroundVariant variant);

/** The dark round button with a downward caret, in window coordinates (shared by the panel and the closed menu picture). */
void drawCaretButton (Canvas& canvas);

/** Warm palette of the panel. */
namespace palette
{
inline const juce::Colour ink { 0xff696865 };
inline const juce::Colour shade { 0xff5a4a3c };
}
} // namespace art
