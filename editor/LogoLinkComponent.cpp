/*
 * Shows a hand cursor while the logo hotspot is hovered. On a press, it passes its stored address
 * to a replaceable static launcher, which by default opens the address in the system browser.
 */
#include "editor/LogoLinkComponent.h"

LogoLinkComponent::LogoLinkComponent (const juce::String& urlToOpen)
    : url (urlToOpen)
{
}

void LogoLinkComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LogoLinkComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LogoLinkComponent::mouseDown (const juce::MouseEvent&)
{
    // An emptied launcher tests false, so a press then does nothing.
    if (auto& launch = browserLauncher())
        launch (juce::URL (url));
}

juce::String LogoLinkComponent::productPageUrl()
{
    return "https://" + juce::String (QUORREL_WEBSITE_HOST) + "/all-plugins";
}

std::function<void (const juce::URL&)>& LogoLinkComponent::browserLauncher()
{
    // A failed launch is not reported: the window stays as it was.
    static std::function<void (const juce::URL&)> launcher = [] (const juce::URL& address)
    { address.launchInDefaultBrowser(); };
    return launcher;
}
