#pragma once

#include <array>
#include <juce_audio_basics/juce_audio_basics.h>

/**
    The equaliser's filter core: a low-cut cascade, six bell or shelf bands mixed in parallel with
    overlap weights, and a high-cut cascade, all in double precision.

    The owner writes the public parameter fields before each process() call; the engine glides
    gains, frequencies and Qs under linear smoothers and redesigns every section once per block.
    Plain value class: no heap memory, no locks, one thread at a time.
*/
class EQEngine
{
public:
    static constexpr int numBands = 6;
    static constexpr int maxCutStages = 6;

    struct Coefficients
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    EQEngine();

    /** Stores the rate and sets every smoother's ramp (20 ms) at its field's present value. */
    void prepare (double newSampleRate) noexcept;

    /** Clears all filter memories and coefficient sets; stage counts become 1. */
    void reset() noexcept;

    /** Makes every smoother stand at its field's value, without a ramp in progress. */
    void snapSmoothers() noexcept;

    /** Writes every parameter field; the smoothers glide to them from the next process(). */
    void setParameters (const float (&gains)[numBands], const float (&freqs)[numBands], const float (&qs)[numBands],
                        const bool (&shelves)[numBands],
                        bool newLowCutEnabled, float newLowCutFreq, float newLowCutQ,
                        bool newHighCutEnabled, float newHighCutFreq, float newHighCutQ) noexcept;

    /** Filters the buffer in place (channels 0 and 1 full path, further channels serial). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Overlap weights of the six bands from their block gains (dB) and frequencies (Hz). */
    static std::array<double, numBands> computeOverlapWeights (const std::array<float, numBands>& gainsDb,
                                                                const std::array<float, numBands>& freqsHz) noexcept;

    // Read-only views for tests and the response meter.
    [[nodiscard]] int getLowCutStages() const noexcept { return lowCutStages; }
    [[nodiscard]] int getHighCutStages() const noexcept { return highCutStages; }
    [[nodiscard]] const Coefficients& getBandCoefficients (int band) const noexcept { return bandCoeffs[(size_t) band]; }
    [[nodiscard]] const Coefficients& getLowCutCoefficients() const noexcept { return lowCutCoeffs; }
    [[nodiscard]] const Coefficients& getHighCutCoefficients() const noexcept { return highCutCoeffs; }
    [[nodiscard]] int getRampLengthSamples() const noexcept;

    // Parameter fields, written by the owner before process(); the engine only reads them.
    float gain[numBands];
    float q[numBands];
    float freq[numBands];
    bool isShelf[numBands];
    bool lowCutEnabled;
    float lowCutFreq;
    float lowCutQ;
    bool highCutEnabled;
    float highCutFreq;
    float highCutQ;
    float sampleRate;

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    static_assert (numBands == maxCutStages, "bands and cut stages share one memory layout");

    // x1, x2, y1, y2 of six sections (six bands or six cut stages), held as arrays so that the
    // six parallel band sections vectorise.
    struct SectionBank
    {
        std::array<double, numBands> x1 {}, x2 {}, y1 {}, y2 {};
    };

    // The band sets again, coefficient-wise, for the sample loop.
    struct CoefficientBank
    {
        std::array<double, numBands> b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    };

    /** Calls fn (smoother, parameter field) for each of the twenty smoothers. */
    template <typename Fn>
    void forEachSmoother (Fn&& fn) noexcept;

    void updateParameters (int numSamples) noexcept;
    void designBands() noexcept;
    void designCut (bool enabled, float cornerHz, float slopeCode, bool isHighCut,
                    Coefficients& coeffs, int& stages) const noexcept;

    template <bool cleanUpBandMemories>
    void processStereoChannel (float* samples, int numSamples, int channel,
                               const std::array<double, numBands>& weights) noexcept;
    void processSerialChannel (float* samples, int numSamples) const noexcept;

    Smoother gainSmoothers[numBands];
    Smoother freqSmoothers[numBands];
    Smoother qSmoothers[numBands];
    Smoother lowCutFreqSmoother;
    Smoother highCutFreqSmoother;

    SectionBank bandStates[2];
    SectionBank lowCutStates[2];
    SectionBank highCutStates[2];
    int lowCutStages = 1;
    int highCutStages = 1;
    Coefficients bandCoeffs[numBands];
    Coefficients lowCutCoeffs;
    Coefficients highCutCoeffs;
    CoefficientBank bandCoeffBank;
    // 1 where a band passes its input (y = s, whatever its memories hold); doubles keep the
    // band loop vectorised.
    std::array<double, numBands> bandIsUnity {};

    // Block values of the last parameter step.
    std::array<float, numBands> blockGains {};
    std::array<float, numBands> blockFreqs {};
    std::array<float, numBands> blockQs {};
    float blockLowCutFreq = 0.0f;
    float blockHighCutFreq = 0.0f;
    int rampLengthSamples = 0;
};
