#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/ChangeGestures.h"
#include "editor/LiveParameters.h"
#include "engine/EQResponseMeter.h"
#include "engine/SpectrumAnalyser.h"

class QUORRELAudioProcessor;

/**
    The response display: input and output spectra, the tone wedge, the measured response curve
    and a handle per band and cut filter, which the pointer selects, drags, toggles and resets.
    Message thread only; handle indices follow the selected-band scheme (0 low cut, 1..6 bands,
    7 high cut).
*/
class EQGraphComponent : public juce::Component
{
public:
    /** The nine handle pictures. `embedded()` loads them through the image cache. */
    struct HandlePictures
    {
        juce::Image defaultOrb, cutOffOrb, cutOnOrb;
        std::array<juce::Image, 6> bandOrbs;

        static HandlePictures embedded();
    };

    explicit EQGraphComponent (QUORRELAudioProcessor& processor);
    EQGraphComponent (QUORRELAudioProcessor& processor, const HandlePictures& pictures);
    ~EQGraphComponent() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    [[nodiscard]] juce::Point<float> getHandlePosition (int handleIndex) const;
    [[nodiscard]] int findHandleAt (juce::Point<float> position) const;

    [[nodiscard]] static float frequencyToProportion (float frequencyHz) noexcept;
    [[nodiscard]] static float proportionToFrequency (float proportion) noexcept;
    [[nodiscard]] float gainToProportion (float gainDb) const noexcept;

    /** The one rule for the ±30 dB scale, read by the display and the editor's background alike:
        while any band plays a gain beyond ±18 dB (18.0 itself stays on ±18). */
    [[nodiscard]] bool gainsNeedExtendedScale() const;
    /** Where a spectrum level sits, as a proportion of the spectrum area's height from its top. */
    [[nodiscard]] static float spectrumLevelToProportion (float decibels) noexcept;

    /** Ends the grab in progress when a program or a restore has replaced what it edits: it
        writes nothing more, wherever the pointer goes until released, and its gestures close as
        soon as no restore is under way. */
    void letGoIfReplaced();

    /** Repaints the display only when what it would draw now differs from what it drew last. */
    void repaintIfChanged();

    // Each layer on its own, drawn from the current state.
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area);
    void drawToneTilt (juce::Graphics& g, juce::Rectangle<float> area);
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area);
    void drawHandles (juce::Graphics& g);

private:
    QUORRELAudioProcessor& processor;
    ChangeGestures gestures;   // those of the current grab; ended should the display go mid-grab
    LiveParameters live;
    EQResponseMeter responseMeter;
    juce::Image currentOrbImage;
    juce::Image cutOffOrbImage;
    juce::Image cutOnOrbImage;
    juce::Image bandOrbImages[6];

public:
    // Interaction state, shared with the editor's timer.
    int dragIndex = -1;
    bool dragMoved = false;
    juce::Point<float> mouseDownPosition;
    juce::String hoverText;
    juce::Point<float> hoverPosition;
    bool hoverVisible = false;
    bool extendedScale = false;
    juce::Point<float> lastDragPosition;
    EditSequence::Mark grabStart;   // where the grab started in the sequence of edits

private:
    [[nodiscard]] float readParameter (const juce::String& id) const;
    [[nodiscard]] float scaleRangeDb() const noexcept;
    [[nodiscard]] juce::String handleValueText (int handleIndex, float frequencyHz, float gainDb) const;
    void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Point<float> handle);
    void drawFallbackCircle (juce::Graphics& g, juce::Point<float> handle, juce::Colour fill);
    void openGesturesOfGrab (int handleIndex);
    void loadGlobalTrio (int handleIndex);
    void commitGlobalTrio (int element);
    void clickHandle (int handleIndex);
    void resetHandle (int handleIndex);

    struct MeterInputs
    {
        float gains[6], freqs[6], qs[6];
        bool shelves[6];
        bool lowCutEnabled;
        float lowCutFreq, lowCutCode;
        bool highCutEnabled;
        float highCutFreq, highCutCode;
    };
    [[nodiscard]] MeterInputs readMeterInputs() const;
    const std::vector<std::pair<float, float>>& measureResponse (const MeterInputs& inputs);

    // The measurement is a pure function of these bits, so an unchanged set reuses the last curve.
    using MeterKey = std::array<std::uint32_t, 32>;
    MeterKey lastMeterKey {};
    bool hasMeasurement = false;
    std::vector<std::pair<float, float>> lastResponse;
    double meterSampleRate = 0.0;

    // Everything a paint draws from, read once at its start: the picture is a function of it
    // alone, so an equal read means an unchanged picture.
    struct Scene
    {
        int width = 0, height = 0;
        float rangeDb = 0.0f;
        double spectrumRate = 0.0;
        std::array<SpectrumAnalyser::Magnitudes, 2> magnitudes {};   // input, output
        float tone = 0.0f;
        std::vector<std::pair<float, float>> curve;
        std::array<juce::Point<float>, 8> handles;
        std::array<juce::Image, 8> handlePictures;   // an invalid one draws the fallback circle

        bool operator== (const Scene& other) const noexcept;
    };
    void captureScene (Scene& scene);
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const Scene& scene);
    void drawToneTilt (juce::Graphics& g, juce::Rectangle<float> area, const Scene& scene);
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area, const Scene& scene);
    void drawHandles (juce::Graphics& g, const Scene& scene);

    // What a paint drew from. A paint may cover only part of the display (an uncovered part of
    // the window): a scene other than the one a tick last asked to be drawn over all of it then
    // shows only there, so the next tick asks for the whole display again.
    Scene drawnScene;
    // A tick reads into the scene it did not ask for last; asking swaps the two, copying nothing.
    std::array<Scene, 2> tickScenes;
    Scene* askedScene = &tickScenes[0];
    Scene* nextScene = &tickScenes[1];
    bool sceneAsked = false;
    bool strayPaint = false;

    // Reused between paints so steady drawing does not allocate.
    SpectrumAnalyser::Magnitudes levelsScratch {};
    juce::Path spectrumPath, curvePath, wedgePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphComponent)
};
