#include "PluginProcessor.h"
#include "ParamIDs.h"
#include "ParameterAccess.h"

namespace
{
constexpr int numProgramBands = EQEngine::numBands;

// "high", "mid-high", "mid-low" and "low": a shaped curve with band 6 as a high shelf and one
// band selected, the global trio holding that band's values.
struct ShapedProgram
{
    float lowCutFreq;
    float freq[numProgramBands];
    float gain[numProgramBands];
    float q[numProgramBands];
    int selectedBand;
    float gainGlobal, freqGlobal, qGlobal;
};

constexpr ShapedProgram shapedPrograms[] {
    { 130.0f, { 40, 77, 550, 1200, 3100, 9000 }, { 0, 0, 1.8f, 0, -3, 1.5f },
      { 0.707f, 0.707f, 1.3f, 1.3f, 4.0f, 3.2f }, 5, -3.0f, 3100.0f, 4.0f },
    { 130.0f, { 40, 77, 425, 1300, 3000, 7000 }, { 0, 0, 2, 0, -3, 3.6f },
      { 0.707f, 0.707f, 1.0f, 0.707f, 3.4f, 2.9f }, 6, 3.6f, 7000.0f, 2.9f },
    { 55.0f, { 30, 130, 260, 604, 2500, 7500 }, { 0, 0, -5, 2.3f, 0, 3.5f },
      { 0.707f, 0.707f, 1.0f, 1.0f, 0.707f, 2.7f }, 6, 3.5f, 7500.0f, 2.7f },
    { 55.0f, { 25, 120, 250, 650, 4500, 7000 }, { 0, 1, -2, 2.5f, 0, 3.5f },
      { 0.707f, 1.0f, 1.0f, 0.7f, 0.707f, 4.0f }, 6, 3.5f, 7000.0f, 4.0f },
};

enum ProgramIndex { initProgram = 0, firstShapedProgram = 1, telephoneProgram = 5 };
} // namespace

void QUORRELAudioProcessor::applyPreset (int index, ProgramWrites writes)
{
    const auto write = [this, writes] (const juce::String& id, float value)
    {
        if (writes == ProgramWrites::asGestures)
            ParameterAccess::writeWithGesture (apvts, id, value);
        else
            ParameterAccess::write (apvts, id, value);
    };

    const auto writeFlatBands = [&]
    {
        for (int band = 1; band <= numProgramBands; ++band)
        {
            write (ParamIDs::bandGain (band), 0.0f);
            write (ParamIDs::bandFreq (band), defaultBandFrequencies[(size_t) band - 1]);
            bandQ[(size_t) band].store (defaultQ);
        }
    };

    // A program changes the selection and the trio together; an edit the window had under way
    // on them ends with it, before the first write lands in its gestures. Off the message thread
    // the window finds out at its next tick or pointer event.
    const EditSequence::Scope edit (editSequence);

    if (juce::MessageManager::existsAndIsCurrentThread())
        letWindowGoOfOvertakenEdits();

    // Nothing is selected while a program is written, so no element plays from a trio the
    // program is still writing; a shaped program publishes its band once the trio holds it.
    if (juce::isPositiveAndBelow (index, numPrograms))
        selectedBand.store (-1);

    if (index == initProgram)
    {
        writeFlatBands();
        write (ParamIDs::lowCutEnabled, 0.0f);
        write (ParamIDs::lowCutFreq, defaultLowCutFrequency);
        write (ParamIDs::highCutEnabled, 0.0f);
        write (ParamIDs::highCutFreq, defaultHighCutFrequency);
        write (ParamIDs::gainGlobal, 0.0f);
        write (ParamIDs::freqGlobal, 1000.0f);
        write (ParamIDs::qGlobal, defaultQ);
        write (ParamIDs::tone, 0.5f);
        band1IsShelf.store (false);
        band6IsShelf.store (false);
    }
    else if (index == telephoneProgram)
    {
        write (ParamIDs::tone, 0.5f);
        writeFlatBands();
        write (ParamIDs::lowCutEnabled, 1.0f);
        write (ParamIDs::lowCutFreq, 500.0f);
        write (ParamIDs::highCutEnabled, 1.0f);
        write (ParamIDs::highCutFreq, 3000.0f);
        write (ParamIDs::qGlobal, defaultQ);
        band1IsShelf.store (false);
        band6IsShelf.store (false);
    }
    else if (index > initProgram && index < telephoneProgram)
    {
        const auto& program = shapedPrograms[index - firstShapedProgram];

        write (ParamIDs::tone, 0.5f);
        write (ParamIDs::lowCutEnabled, 1.0f);
        write (ParamIDs::lowCutFreq, program.lowCutFreq);
        write (ParamIDs::highCutEnabled, 0.0f);

        for (int band = 1; band <= numProgramBands; ++band)
        {
            write (ParamIDs::bandFreq (band), program.freq[band - 1]);
            write (ParamIDs::bandGain (band), program.gain[band - 1]);
        }

        for (int band = 1; band <= numProgramBands; ++band)
            bandQ[(size_t) band].store (program.q[band - 1]);

        write (ParamIDs::gainGlobal, program.gainGlobal);
        write (ParamIDs::freqGlobal, program.freqGlobal);
        write (ParamIDs::qGlobal, program.qGlobal);
        selectedBand.store (program.selectedBand);
        band1IsShelf.store (false);
        band6IsShelf.store (true);
    }

    // The engine's fields are not written here: they belong to the audio thread, which derives
    // them afresh from the parameters and the edit state at the start of every block, so a
    // write from this thread could only race with a block that is reading them.

    // Off the message thread the editor's own refresh timer picks the change up.
    if (juce::MessageManager::existsAndIsCurrentThread())
        if (auto* editor = getActiveEditor())
            editor->repaint();
}
