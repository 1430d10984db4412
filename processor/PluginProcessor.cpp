/*
 * Runs a stereo-in, stereo-out equaliser whose parameters are looked up once at construction and
 * read each block through the resolved atomics. Each block derives the engine's settings from
 * those parameters, the per-element Q slots and the selected element's trio, then runs input
 * analysis, the EQ engine, a fixed +3 dB gain, the tilt filter, and output analysis. The trio is
 * read under editSequence so that the selection and the global gain, frequency and Q are never
 * mixed from two edits. A parameter listener copies host changes of the two cut Q parameters into
 * bandQ slots 0 and 7, and program changes go through selectProgram to applyPreset.
 */
#include "PluginProcessor.h"
#include "ParamIDs.h"
#include "editor/PluginEditor.h"
#include "engine/SlopeCode.h"

namespace
{
// Room for the usual host block sizes before any prepareToPlay announces one.
constexpr int initialScratchSamples = 4096;
// The RMS of the first channel must exceed this for signalPresent to be set; 0.001 is -60 dBFS.
constexpr float signalThreshold = 0.001f;
// Every stage's rate from construction; stands in for a host rate that is not a positive number.
constexpr double fallbackSampleRate = 44100.0;
// What audio interfaces and hosts offer. The stages are sound inside it (past it the shelves'
// single-precision designs and the ramp lengths break), so a rate beyond runs at the nearer end.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;

// Only debug builds check that the identifier exists in the layout; every caller passes an
// identifier from ParamIDs.
std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    auto* value = apvts.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

// Switch parameters hold 0 or 1 as floats, so anything above one half reads as on.
bool isOn (const std::atomic<float>* parameter) noexcept
{
    return parameter->load() > 0.5f;
}
} // namespace

QUORRELAudioProcessor::QUORRELAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier (stateType), createParameterLayout()),
      tiltFilter (std::make_unique<TiltFilter>()),
      channelAverage ((size_t) initialScratchSamples, 0.0f)
{
    // bandQ has numElements slots: 0 is the low cut, 1..6 are the bands and 7 is the high cut.
    for (auto& q : bandQ)
        q.store (defaultQ);

    // Band numbers in ParamIDs start at 1, while the arrays start at 0.
    for (int band = 1; band <= EQEngine::numBands; ++band)
    {
        raw.bandGain[(size_t) band - 1] = rawValue (apvts, ParamIDs::bandGain (band));
        raw.bandFreq[(size_t) band - 1] = rawValue (apvts, ParamIDs::bandFreq (band));
    }

    raw.qGlobal = rawValue (apvts, ParamIDs::qGlobal);
    raw.gainGlobal = rawValue (apvts, ParamIDs::gainGlobal);
    raw.freqGlobal = rawValue (apvts, ParamIDs::freqGlobal);
    raw.tone = rawValue (apvts, ParamIDs::tone);
    raw.lowCutEnabled = rawValue (apvts, ParamIDs::lowCutEnabled);
    raw.lowCutFreq = rawValue (apvts, ParamIDs::lowCutFreq);
    raw.highCutEnabled = rawValue (apvts, ParamIDs::highCutEnabled);
    raw.highCutFreq = rawValue (apvts, ParamIDs::highCutFreq);
    // The ranges are kept so that toCutFrequency can snap on the audio thread without a lookup by
    // identifier.
    raw.lowCutFreqRange = &apvts.getParameter (ParamIDs::lowCutFreq)->getNormalisableRange();
    raw.highCutFreqRange = &apvts.getParameter (ParamIDs::highCutFreq)->getNormalisableRange();

    // Adopted values start at the parameters' current values, so a notification that only repeats
    // them leaves bandQ untouched.
    adoptedLowCutQ.store (rawValue (apvts, ParamIDs::lowCutQ)->load());
    adoptedHighCutQ.store (rawValue (apvts, ParamIDs::highCutQ)->load());

    // A host that automates a cut's Q parameter edits the slope code the cut is processed with.
    apvts.addParameterListener (ParamIDs::lowCutQ, this);
    apvts.addParameterListener (ParamIDs::highCutQ, this);

    // This gives settingsFor a trio to play from before the first prepareToPlay.
    trioInPlay = readSelectedTrio();
}

QUORRELAudioProcessor::~QUORRELAudioProcessor()
{
    // The destructor body runs while apvts is still alive, so the listeners are removed before the
    // tree goes away.
    apvts.removeParameterListener (ParamIDs::lowCutQ, this);
    apvts.removeParameterListener (ParamIDs::highCutQ, this);
}

const juce::String QUORRELAudioProcessor::getName() const { return "Quorrel"; }

void QUORRELAudioProcessor::prepareToPlay (double hostSampleRate, int maximumExpectedSamplesPerBlock)
{
    // For example, 1,000,000 Hz runs at 768,000 and 4,000 Hz runs at 8,000, while 0, a negative
    // rate, NaN or infinity runs at 44,100.
    const auto sampleRate = hostSampleRate > 0.0 && std::isfinite (hostSampleRate)
                                ? juce::jlimit (lowestSampleRate, highestSampleRate, hostSampleRate)
                                : fallbackSampleRate;

    eq.prepare (sampleRate);
    // This clears the filter state so that a new rate does not start from samples filtered at the
    // old one.
    eq.reset();
    inputAnalyser.prepare (sampleRate);
    outputAnalyser.prepare (sampleRate);

    if (tiltFilter != nullptr)
    {
        tiltFilter->prepare (sampleRate);
        // The tilt's shelf corners are fixed, and they are set after prepare so they are designed
        // at the new rate.
        tiltFilter->setLowShelfFrequency (250.0f);
        tiltFilter->setHighShelfFrequency (8000.0f);
    }

    // The scratch buffer only grows. Resizing happens here rather than in processBlock, so the
    // audio thread never allocates.
    if (maximumExpectedSamplesPerBlock > (int) channelAverage.size())
        channelAverage.resize ((size_t) maximumExpectedSamplesPerBlock, 0.0f);

    // This goes through readConsistently rather than the single tryRead of updateEQFromParameters,
    // so the first block after preparation plays the current selection and trio.
    editSequence.readConsistently ([this] { trioInPlay = readSelectedTrio(); });
    // The rate is stored before prepared, so a thread that sees prepared as true also sees this
    // call's rate.
    processingRate = sampleRate;
    prepared = true;
}

void QUORRELAudioProcessor::releaseResources() { prepared = false; }

// Only the two cut Q parameters are handled here. A value equal to the last adopted one is
// ignored, so a repeated notification never overwrites a slope code that was set another way.
void QUORRELAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const bool lowCut = parameterID == ParamIDs::lowCutQ;

    if (! lowCut && parameterID != ParamIDs::highCutQ)
        return;

    auto& adopted = lowCut ? adoptedLowCutQ : adoptedHighCutQ;

    if (newValue == adopted.load())
        return;

    adopted.store (newValue);
    (lowCut ? bandQ.front() : bandQ.back()).store (newValue);
}

void QUORRELAudioProcessor::applyInitStateReset() noexcept
{
    // Band 1 and band 6 count as at their defaults when within 1 Hz and 0.1 dB, so a band 1 at
    // 60.5 Hz still qualifies. The global Q must be within 0.01 of defaultQ, and both cuts must be
    // off.
    const bool atInitState = std::abs (raw.bandFreq[0]->load() - defaultBandFrequencies.front()) < 1.0f
                          && std::abs (raw.bandGain[0]->load()) < 0.1f
                          && std::abs (raw.bandFreq[5]->load() - defaultBandFrequencies.back()) < 1.0f
                          && std::abs (raw.bandGain[5]->load()) < 0.1f
                          && std::abs (raw.qGlobal->load() - defaultQ) < 0.01f
                          && ! isOn (raw.lowCutEnabled)
                          && ! isOn (raw.highCutEnabled);
    if (! atInitState)
        return;

    // This runs every block, so the shelf flags and Qs of bands 1 and 6 fall back to peaks at
    // defaultQ as soon as those parameters return to the init state.
    if (band1IsShelf.load())
    {
        band1IsShelf.store (false);
        bandQ[1].store (defaultQ);
        band1RememberedQ.store (defaultQ);
    }

    if (band6IsShelf.load())
    {
        band6IsShelf.store (false);
        bandQ[6].store (defaultQ);
        band6RememberedQ.store (defaultQ);
    }
}

float QUORRELAudioProcessor::toCutFrequency (int cut, float frequencyHz) const noexcept
{
    // Cut 0 uses the low-cut range and any other value uses the high-cut range. snapToLegalValue
    // clamps the frequency into the range and onto its step.
    return (cut == 0 ? raw.lowCutFreqRange : raw.highCutFreqRange)->snapToLegalValue (frequencyHz);
}

QUORRELAudioProcessor::SelectedTrio QUORRELAudioProcessor::readSelectedTrio() const noexcept
{
    // These are four separate loads, so a read taken outside editSequence can mix two edits.
    return { selectedBand.load(), raw.gainGlobal->load(), raw.freqGlobal->load(), raw.qGlobal->load() };
}

void QUORRELAudioProcessor::letWindowGoOfOvertakenEdits()
{
    if (auto* editor = dynamic_cast<QUORRELAudioProcessorEditor*> (getActiveEditor()))
        editor->letGoOfOvertakenEdits();
}

QUORRELAudioProcessor::Settings QUORRELAudioProcessor::settingsFor (const SelectedTrio& trio) const noexcept
{
    const int selected = trio.element;
    const float gainGlobal = trio.gain;
    const float freqGlobal = trio.freq;
    const float qGlobal = trio.q;

    Settings settings {};

    for (int i = 0; i < EQEngine::numBands; ++i)
    {
        // Element numbers 1..6 are bands, so band index i is element i + 1, and its Q slot in
        // bandQ is also i + 1.
        const bool isSelected = selected == i + 1;
        settings.gain[i] = isSelected ? gainGlobal : raw.bandGain[(size_t) i]->load();
        settings.freq[i] = isSelected ? freqGlobal : raw.bandFreq[(size_t) i]->load();
        settings.q[i] = isSelected ? qGlobal : bandQ[(size_t) i + 1].load();
    }

    // Only the outer bands can be shelves; the middle four stay false from the value-initialised
    // Settings.
    settings.isShelf[0] = band1IsShelf.load();
    settings.isShelf[EQEngine::numBands - 1] = band6IsShelf.load();

    // A selected cut is treated like a selected band: it plays from the trio.
    const auto cutFrequency = [&] (int cut, const std::atomic<float>* own)
    { return selected == cut ? toCutFrequency (cut, freqGlobal) : own->load(); };
    // A selected cut takes the global Q through SlopeCode::snap; an unselected cut keeps the code
    // already stored in its bandQ slot (0 or 7).
    const auto cutCode = [&] (int cut)
    { return selected == cut ? SlopeCode::snap (qGlobal) : bandQ[(size_t) cut].load(); };

    settings.lowCutEnabled = isOn (raw.lowCutEnabled);
    settings.lowCutFreq = cutFrequency (0, raw.lowCutFreq);
    settings.lowCutQ = cutCode (0);
    settings.highCutEnabled = isOn (raw.highCutEnabled);
    settings.highCutFreq = cutFrequency (numElements - 1, raw.highCutFreq);
    settings.highCutQ = cutCode (numElements - 1);
    return settings;
}

void QUORRELAudioProcessor::updateEQFromParameters() noexcept
{
    applyInitStateReset();

    // One attempt, never a wait: while a press, a program or a restore tears the selection from
    // the trio, the block plays what the last one played.
    SelectedTrio trio;
    // If the read is torn, trioInPlay keeps the previous block's trio.
    if (editSequence.tryRead ([&] { trio = readSelectedTrio(); }))
        trioInPlay = trio;

    const auto s = settingsFor (trioInPlay);
    eq.setParameters (s.gain, s.freq, s.q, s.isShelf, s.lowCutEnabled, s.lowCutFreq, s.lowCutQ,
                      s.highCutEnabled, s.highCutFreq, s.highCutQ);
}

void QUORRELAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushing denormals avoids slow arithmetic in filter tails that decay towards zero.
    juce::ScopedNoDenormals noDenormals;

    updateEQFromParameters();

    // An empty buffer skips the analysers and the RMS, whose division by numSamples would
    // otherwise be 0/0.
    const bool hasAudio = buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0;

    if (hasAudio)
        pushChannelAverage (buffer, inputAnalyser);

    eq.process (buffer);

    // The fixed gain comes after the EQ and before the tilt, so the tilt shapes the boosted
    // signal.
    buffer.applyGain (outputGain);

    if (tiltFilter != nullptr)
    {
        // The tone is read every block, so automation of tilt takes effect one block late at most.
        tiltFilter->setTilt (raw.tone->load());
        tiltFilter->process (buffer);
    }

    if (hasAudio)
    {
        pushChannelAverage (buffer, outputAnalyser);
        signalPresent.store (rmsOfFirstChannel (buffer) > signalThreshold);
    }
}

void QUORRELAudioProcessor::pushChannelAverage (const juce::AudioBuffer<float>& buffer, SpectrumAnalyser& analyser) noexcept
{
    // A block longer than prepareToPlay announced is still processed in full; only the analyser
    // sees its first part.
    const int numSamples = std::min (buffer.getNumSamples(), (int) channelAverage.size());
    const int numChannels = buffer.getNumChannels();
    auto* average = channelAverage.data();

    juce::FloatVectorOperations::copy (average, buffer.getReadPointer (0), numSamples);

    for (int channel = 1; channel < numChannels; ++channel)
        juce::FloatVectorOperations::add (average, buffer.getReadPointer (channel), numSamples);

    // With two channels each averaged sample is (L + R) * 0.5. processBlock guarantees numChannels
    // is at least 1.
    juce::FloatVectorOperations::multiply (average, 1.0f / (float) numChannels, numSamples);
    analyser.pushSamples (average, numSamples);
}

float QUORRELAudioProcessor::rmsOfFirstChannel (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto* samples = buffer.getReadPointer (0);
    const int numSamples = buffer.getNumSamples();
    float sum = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        sum += samples[i] * samples[i];

    // This requires numSamples > 0, which processBlock checks before calling.
    return std::sqrt (sum / (float) numSamples);
}

double QUORRELAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QUORRELAudioProcessor::acceptsMidi() const { return false; }
bool QUORRELAudioProcessor::producesMidi() const { return false; }
bool QUORRELAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* QUORRELAudioProcessor::createEditor()
{
    // The caller takes ownership of the returned editor.
    return new QUORRELAudioProcessorEditor (*this);
}

bool QUORRELAudioProcessor::hasEditor() const { return true; }

int QUORRELAudioProcessor::getNumPrograms() { return numPrograms; }
int QUORRELAudioProcessor::getCurrentProgram() { return currentProgram; }

// Hosts come here through their program parameter. Nothing is announced back: from inside that
// call the VST3 shell would edit the program parameter to the host as if the user had.
void QUORRELAudioProcessor::setCurrentProgram (int index)
{
    selectProgram (index, ProgramWrites::plain);
}

void QUORRELAudioProcessor::selectProgram (int index, ProgramWrites writes)
{
    // An out-of-range index changes neither currentProgram nor any parameter.
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return;

    currentProgram = index;
    applyPreset (index, writes);
}

const juce::String QUORRELAudioProcessor::getProgramName (int index)
{
    // The order follows the program indices: 0 is init, 1..4 are the shaped programs and 5 is
    // telephone. Out-of-range indices are reported as "init".
    static const char* const names[] { "init", "high", "mid-high", "mid-low", "low", "telephone" };
    return juce::isPositiveAndBelow (index, numPrograms) ? names[index] : names[0];
}

void QUORRELAudioProcessor::changeProgramName (int, const juce::String&) {}

bool QUORRELAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The main output must match the main input and have at least one channel, so mono to mono and
    // stereo to stereo pass, but mono to stereo does not.
    const auto output = layouts.getChannelSet (false, 0);
    return output == layouts.getChannelSet (true, 0) && output.size() > 0;
}
