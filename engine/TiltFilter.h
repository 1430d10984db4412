#pragma once

#include <array>
#include <juce_dsp/juce_dsp.h>

/**
    The tone stage: a low shelf and a high shelf per channel whose gains lean the spectrum darker
    or brighter from one tone value (0..1, 0.5 neutral).

    The smoothed tone only decides when the shelves are redesigned (once it has moved 0.001 from
    the last design); each design uses the gains of the latest setTilt. One design per shelf
    serves both channels. The shelves run the framework's second-order transposed direct form II
    arithmetic, operation for operation, over a whole block with coefficients and memories held
    in registers; nothing on the audio thread allocates.
*/
class TiltFilter
{
public:
    TiltFilter();

    /** Host preparation call: clears the filter states, arms a ramp of floor(0.05 * rate) samples;
        shelves designed at another rate are redesigned for this one. */
    void prepare (double newSampleRate);

    void setLowShelfFrequency (float frequencyHz) noexcept;
    void setHighShelfFrequency (float frequencyHz) noexcept;

    /** Audio thread, once per block before process(): maps the tone to shelf gains. */
    void setTilt (float tone) noexcept;

    /** Filters channels 0 and 1 in place; further channels pass unchanged. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    [[nodiscard]] float getLowShelfGainDb() const noexcept { return lowShelfGainDb; }
    [[nodiscard]] float getHighShelfGainDb() const noexcept { return highShelfGainDb; }
    [[nodiscard]] float getHighShelfFrequency() const noexcept { return highShelfFreq; }
    [[nodiscard]] float getLowShelfFrequency() const noexcept { return lowShelfFreq; }
    /** Smoothed tone at which the shelves were last designed (-1 before the first design). */
    [[nodiscard]] float getLastTiltValue() const noexcept { return lastTiltValue; }

private:
    // The two memories of one shelf on one channel.
    using ShelfMemory = std::array<float, 2>;

    /** Advances the smoothed tone by a block's samples; redesigns once it has moved 0.001. */
    void updateCoefficients (int numSamples) noexcept;
    void design (float highShelfCornerHz) noexcept;

    ShelfMemory lowShelfLeft {}, lowShelfRight {}, highShelfLeft {}, highShelfRight {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> tiltSmoothed;
    float lowShelfFreq = 250.0f;
    float lowShelfGainDb = 0.0f;
    float highShelfFreq = 8000.0f;
    float highShelfGainDb = 0.0f;
    double sampleRate = 44100.0;
    float lastTiltValue = -1.0f;
    double designRate = 0.0;   // the rate of the last design; 0 before the first
    // setTilt's corner, which the owner may overwrite in highShelfFreq after a prepare.
    float toneHighShelfFreq = 8000.0f;

    // The framework normalises each design; both channels read the same one. Unity until the first.
    juce::dsp::IIR::Coefficients<float> lowShelfDesign, highShelfDesign;
};
