#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include "engine/EQEngine.h"
#include "engine/SpectrumAnalyser.h"
#include "engine/TiltFilter.h"
#include "processor/EditSequence.h"
#include "processor/OwedGestureEnds.h"
#include "processor/XmlPreflight.h"

/**
    The plug-in's processor: 24 host parameters, the selected-band edit scheme, six factory
    programs, state save/restore, and the per-block chain engine -> +3 dB -> tilt.

    Threads: processBlock on the audio thread; programs, state calls and the editor on the
    message or host threads. Every field that crosses threads is an atomic used with single
    loads and stores.
*/
class QUORRELAudioProcessor : public juce::AudioProcessor,
                              private juce::AudioProcessorValueTreeState::Listener,
                              private juce::AsyncUpdater
{
public:
    static constexpr float outputGain = 1.4125f;   // +3 dB, rounded to four decimals
    static constexpr float defaultQ = 0.707f;
    static constexpr int numElements = 8;          // low cut, bands 1..6, high cut

    // The most a restore reads and builds, and the most a save after it may write, judged on both
    // texts; anything more is refused. This system's own state is about 1.4 KB of two levels, with
    // 16 names, 12 attributes on the root and no references; the rest is room for what a later
    // version adds, or a hand edit.
    static constexpr int largestStateText = 256 << 10;
    static constexpr XmlPreflight::Limits stateLimits { 16, 64, 64, 256 };

    // Defaults shared by the parameter layout, the "init" program and the display's reset.
    static constexpr std::array<float, EQEngine::numBands> defaultBandFrequencies { 60.0f, 151.0f, 381.0f, 960.0f, 2420.0f, 6090.0f };
    static constexpr float defaultLowCutFrequency = 25.0f;
    static constexpr float defaultHighCutFrequency = 16000.0f;

    // Element numbers of the selected-band scheme.
    static constexpr bool isBandElement (int element) noexcept { return element >= 1 && element <= EQEngine::numBands; }
    static constexpr bool isCutElement (int element) noexcept { return element == 0 || element == numElements - 1; }

    QUORRELAudioProcessor();
    ~QUORRELAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** How a program's parameter writes reach the host: plainly for a host's own change, or each
        as one gesture for the user's pick in the window, so the host records it as an edit. */
    enum class ProgramWrites { plain, asGestures };

    /** setCurrentProgram with the writes made as asked. Tells the host nothing of the program. */
    void selectProgram (int index, ProgramWrites writes);

    /** Copies the parameters and the shared edit state into the engine's fields (audio thread). */
    void updateEQFromParameters() noexcept;

    /** The selected element and the global trio, which change together (a press, a program, a
        restore) and are read together. */
    struct SelectedTrio
    {
        int element;
        float gain, freq, q;
    };

    /** What the engine plays: every element from its own values, except the selected one, which
        plays from the global trio, a cut with "freq_global" as its own parameter would hold it.
        Atomic reads only: any thread, no allocation. */
    struct Settings
    {
        float gain[EQEngine::numBands], freq[EQEngine::numBands], q[EQEngine::numBands];
        bool isShelf[EQEngine::numBands];
        bool lowCutEnabled;
        float lowCutFreq, lowCutQ;
        bool highCutEnabled;
        float highCutFreq, highCutQ;
    };
    [[nodiscard]] Settings settingsInPlay() const noexcept { return settingsFor (readSelectedTrio()); }
    [[nodiscard]] Settings settingsFor (const SelectedTrio& trio) const noexcept;

    /** A frequency as a cut's own parameter holds it: inside its range, on its step (cut 0 or 7). */
    [[nodiscard]] float toCutFrequency (int cut, float frequencyHz) const noexcept;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> signalPresent { false };
    EQEngine eq;
    SpectrumAnalyser inputAnalyser;
    SpectrumAnalyser outputAnalyser;
    std::unique_ptr<TiltFilter> tiltFilter;

    // Shared edit state: -1 none, 0 low cut, 1..6 bands, 7 high cut.
    std::atomic<int> selectedBand { -1 };
    std::atomic<bool> prepared { false };
    // The rate every stage runs at since the last prepareToPlay (0 before the first): the host's,
    // held to the range interfaces offer, or the fallback when the host's is no rate. The display
    // measures at it.
    std::atomic<double> processingRate { 0.0 };
    std::array<std::atomic<float>, numElements> bandQ;
    std::atomic<bool> band1IsShelf { false };
    std::atomic<bool> band6IsShelf { false };
    std::atomic<float> band1RememberedQ { defaultQ };
    std::atomic<float> band6RememberedQ { defaultQ };
    // Brackets every edit that changes the selection and the trio together.
    EditSequence editSequence;
    // The window's gesture ends that wait for a restore to be over; they outlive the window.
    OwedGestureEnds owedGestureEnds { apvts, editSequence };

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    /** setStateInformation's work: false when the blob is refused and nothing changed. */
    bool restoreState (const void* data, int sizeInBytes);
    /** The open window ends the turns and the drag a program or a restore overtook. Message thread. */
    void letWindowGoOfOvertakenEdits();
    void applyInitStateReset() noexcept;
    [[nodiscard]] SelectedTrio readSelectedTrio() const noexcept;
    void applyPreset (int index, ProgramWrites writes);
    void pushChannelAverage (const juce::AudioBuffer<float>& buffer, SpectrumAnalyser& analyser) noexcept;
    static float rmsOfFirstChannel (const juce::AudioBuffer<float>& buffer) noexcept;

    static constexpr int numPrograms = 6;
    static constexpr const char* stateType = "Parameters";
    // Hosts may query the program on another thread than the one that set it.
    std::atomic<int> currentProgram { 0 };

    // "lowcut_q" and "highcut_q" as last adopted into the slope codes: the framework also
    // notifies a value that did not change (its first notification after construction does).
    std::atomic<float> adoptedLowCutQ { 0.0f }, adoptedHighCutQ { 0.0f };

    // Parameter values resolved once, so the audio thread never searches by identifier.
    struct RawParameters
    {
        std::array<std::atomic<float>*, EQEngine::numBands> bandGain {}, bandFreq {};
        std::atomic<float>* qGlobal = nullptr;
        std::atomic<float>* gainGlobal = nullptr;
        std::atomic<float>* freqGlobal = nullptr;
        std::atomic<float>* tone = nullptr;
        std::atomic<float>* lowCutEnabled = nullptr;
        std::atomic<float>* lowCutFreq = nullptr;
        std::atomic<float>* highCutEnabled = nullptr;
        std::atomic<float>* highCutFreq = nullptr;
        const juce::NormalisableRange<float>* lowCutFreqRange = nullptr;
        const juce::NormalisableRange<float>* highCutFreqRange = nullptr;
    };
    RawParameters raw;

    // What the audio thread plays the selected element from; kept when an edit tears a read.
    SelectedTrio trioInPlay {};

    // Channel average for the analysers; sized at construction, grown in prepareToPlay.
    std::vector<float> channelAverage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUORRELAudioProcessor)
};

/** Value text of the "tone" parameter: "Neutral", "Bright +N%", "Dark -N%". */
juce::String tiltToText (float tone, int maximumLength = 0);
