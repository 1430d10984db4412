#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible hotspot over the logo that opens the maker's product page in the browser. */
class LogoLinkComponent : public juce::Component
{
public:
    explicit LogoLinkComponent (const juce::String& url);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    [[nodiscard]] const juce::String& getUrl() const noexcept { return url; }

    /** The product page address: "https://" + the configured host + "/all-plugins". */
    static juce::String productPageUrl();

    /** The one way out to the browser; tests replace it to see the address without opening anything. */
    static std::function<void (const juce::URL&)>& browserLauncher();

private:
    const juce::String url;
};
