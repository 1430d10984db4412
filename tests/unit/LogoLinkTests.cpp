/*
 * Tests check LogoLinkComponent's product address, its press and cursor handling, and that it
 * paints nothing. The static browserLauncher function object is the seam through which a press
 * opens an address; CapturedLaunches swaps it for a recorder for one scope. Mouse events are built
 * by hand and passed straight to the handlers, without a real window.
 */
#include <gtest/gtest.h>

#include "editor/LogoLinkComponent.h"

namespace
{
// Replaces the way out to the browser for one test and puts the real one back afterwards.
class CapturedLaunches
{
public:
    // Copies the current launcher before replacing it, so the destructor can put it back and later
    // tests see the launcher they started with.
    CapturedLaunches() : saved (LogoLinkComponent::browserLauncher())
    {
        // Captures this, which is why the destructor must restore the saved launcher before the
        // object goes away.
        LogoLinkComponent::browserLauncher() = [this] (const juce::URL& url) { launched.add (url.toString (true)); };
    }
    ~CapturedLaunches() { LogoLinkComponent::browserLauncher() = saved; }

    juce::StringArray launched;

private:
    std::function<void (const juce::URL&)> saved;
};

// A single-click event at (5, 5) with the given modifiers, using that point as both the position
// and the mouse-down position.
juce::MouseEvent eventOn (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, { 5.0f, 5.0f }, now, 1, false };
}
} // namespace

TEST (LogoLink, ProductPageIsTheAllPluginsPageOnTheConfiguredHost)
{
    const juce::URL page (LogoLinkComponent::productPageUrl());
    EXPECT_EQ (page.getScheme(), "https");
    EXPECT_EQ (page.getDomain(), QUORREL_WEBSITE_HOST);
    EXPECT_EQ (page.getSubPath(), "all-plugins");
    // QUORREL_WEBSITE_HOST is a string literal macro, joined to the neighbouring literals at
    // compile time.
    EXPECT_EQ (page.toString (true), "https://" QUORREL_WEBSITE_HOST "/all-plugins");
}

TEST (LogoLink, EveryPressOpensItsAddressOnceThroughTheSeam)
{
    CapturedLaunches captured;
    LogoLinkComponent link ("https://example.org/some-page");
    link.setBounds (0, 0, 33, 85);

    // A left press and a right press with shift each open the address once, and neither changes
    // the bounds.
    for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier) })
        link.mouseDown (eventOn (link, mods));

    ASSERT_EQ (captured.launched.size(), 2);
    EXPECT_EQ (captured.launched[0], "https://example.org/some-page");
    EXPECT_EQ (captured.launched[1], "https://example.org/some-page");
    EXPECT_EQ (link.getBounds(), juce::Rectangle<int> (0, 0, 33, 85));
}

TEST (LogoLink, ShowsAPointingHandOnlyWhileTheMouseIsOver)
{
    LogoLinkComponent link (LogoLinkComponent::productPageUrl());
    const auto mods = juce::ModifierKeys();
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    link.mouseEnter (eventOn (link, mods));
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    link.mouseExit (eventOn (link, mods));
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

// The snapshot must be fully transparent at every pixel.
TEST (LogoLink, DrawsNothing)
{
    LogoLinkComponent link (LogoLinkComponent::productPageUrl());
    link.setBounds (0, 0, 33, 85);
    const auto snapshot = link.createComponentSnapshot (link.getLocalBounds());
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 0);
}
