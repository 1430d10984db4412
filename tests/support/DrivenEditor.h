#pragma once

#include <set>
#include "editor/Layout.h"
#include "editor/PluginEditor.h"
#include "editor/ScaledBackground.h"

/**
    The editor with the pointer replaced, for tests and benchmarks: the caller says which controls
    are hovered or pressed. On request it also draws its background the straightforward way,
    scaling the picture at every paint.
*/
class DrivenEditor final : public QUORRELAudioProcessorEditor
{
public:
    using QUORRELAudioProcessorEditor::QUORRELAudioProcessorEditor;

    std::set<const juce::Component*> engaged;
    bool scaleBackgroundAtEveryPaint = false;

protected:
    bool isPointerEngaged (const juce::Component& control) const override { return engaged.count (&control) > 0; }

    void drawBackground (juce::Graphics& g, const juce::Image& picture) override
    {
        if (scaleBackgroundAtEveryPaint)
            straightforward.drawScaling (g, picture, getLocalBounds());
        else
            QUORRELAudioProcessorEditor::drawBackground (g, picture);
    }

private:
    ScaledBackground straightforward { juce::Colour (Layout::fillColourArgb) };
};
