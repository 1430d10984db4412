#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/PluginEditor.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

// Draws the editor's Freq value bubble as the window draws it, once for each frequency given:
//   QuorrelBubbleRender <output-dir> <hz>...
// Writes <output-dir>/freq_bubble_<hz>.ppm, the editor's pixels under the bubble, and prints a
// line "<hz> <x> <y> <width> <height>" with the bubble's place in the editor. The real-window
// test reads which frequency the bubble on the screen names by comparing it with these.
namespace
{
class FreqKnobHovered final : public QUORRELAudioProcessorEditor
{
public:
    using QUORRELAudioProcessorEditor::QUORRELAudioProcessorEditor;

protected:
    bool isPointerEngaged (const juce::Component& control) const override { return &control == &freqSlider; }
};

bool writePpm (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream data;
    data << "P6\n" << image.getWidth() << " " << image.getHeight() << "\n255\n";

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            data.writeByte ((char) pixel.getRed());
            data.writeByte ((char) pixel.getGreen());
            data.writeByte ((char) pixel.getBlue());
        }

    return file.replaceWithData (data.getData(), data.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: QuorrelBubbleRender <output-dir> <hz>...\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto outputDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    QUORRELAudioProcessor processor;
    FreqKnobHovered editor (processor);

    for (int i = 2; i < argc; ++i)
    {
        const juce::String hz (argv[i]);
        ParameterAccess::write (processor.apvts, ParamIDs::freqGlobal, hz.getFloatValue());
        editor.timerCallback();

        const auto bounds = editor.freqValueLabel.getBounds();
        if (! editor.freqValueLabel.isVisible()
            || ! writePpm (editor.createComponentSnapshot (bounds), outputDir.getChildFile ("freq_bubble_" + hz + ".ppm")))
            return 1;

        std::cout << hz << ' ' << bounds.getX() << ' ' << bounds.getY() << ' ' << bounds.getWidth() << ' '
                  << bounds.getHeight() << std::endl;
    }

    return 0;
}
