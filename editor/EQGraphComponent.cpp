/*
 * Draws the EQ plot (input and output spectra, the tone wedge, the response curve and eight
 * handles) and turns presses, drags, clicks and alt-releases on those handles into parameter
 * writes through `ChangeGestures`. Handle 0 is the low cut, 1 to 6 the bands and 7 the high cut.
 * Drawing works from a `Scene` snapshot: `repaintIfChanged` captures one and asks for a repaint
 * only when it differs from the last one asked for, and `paint` captures its own and flags a stray
 * paint when the two differ. The selected element plays from a global trio of frequency, gain and
 * Q, which a press on another handle commits back and reloads under the processor's edit sequence.
 */
#include "editor/EQGraphComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include "BinaryData.h"
#include "editor/Layout.h"
#include "editor/PluginEditor.h"
#include "engine/SlopeCode.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "processor/ValueText.h"

namespace
{
constexpr auto plotMargin = (float) Layout::plotMargin;
// A press must move more than this many pixels from where it landed before it counts as a drag;
// anything less ends as a click.
constexpr float deadZonePx = 5.0f;
// A handle is hit only when the pointer is strictly closer than this to its centre.
constexpr float hitRadiusPx = 10.0f;
constexpr float dragGainLimitDb = 30.0f;
constexpr float normalScaleDb = Layout::normalGainRangeDb;   // the scale the background letters too
constexpr float extendedScaleDb = Layout::extendedGainRangeDb;
constexpr float shelfQ = 5.0f;
// Half-width of the band around a tone of 0.5 in which no wedge is drawn.
constexpr float toneNeutralReach = 0.015f;

// Per band 1..6 (index band - 1).
constexpr float bandLowestHz[] { 20.0f, 40.0f, 100.0f, 500.0f, 1000.0f, 2000.0f };
// A dragged band's frequency is held between its entry here and its entry in `bandLowestHz`, so
// band 3 stays within 100..2500 Hz.
constexpr float bandHighestHz[] { 500.0f, 1000.0f, 2500.0f, 5000.0f, 10000.0f, 20000.0f };

// Handles are tried in this order, so cut filters win over bands where they overlap.
constexpr int hitTestOrder[] { 0, 7, 1, 2, 3, 4, 5, 6 };

const juce::Colour inputSpectrumColour { 0x14ffffff };
const juce::Colour outputSpectrumColour { 0x40ffffff };
const juce::Colour toneWedgeColour { 0x4c696865 };
const juce::Colour zeroLineColour { 0x66ffffff };
const juce::Colour curveColour { 0x80ffffff };
const juce::Colour bandFallbackColour { 0xffd2cdc7 };
const juce::Colour cutFallbackColour { 0xffb4d2c8 };
const juce::Colour inkColour { 0xff696865 };

// Tests on a handle index, shared with the processor: bands are 1..6 and cuts are 0 and 7.
constexpr auto isBand = QUORRELAudioProcessor::isBandElement;
constexpr auto isCut = QUORRELAudioProcessor::isCutElement;

// Index 0 picks the low cut's switch and any other index picks the high cut's, so callers pass
// only cut indices.
const juce::String& cutEnabledId (int index) { return index == 0 ? ParamIDs::lowCutEnabled : ParamIDs::highCutEnabled; }

juce::Image loadPicture (const char* data, int size)
{
    // The image cache gives an invalid image when the data cannot be decoded. Such a handle then
    // shows the previous band's picture or a fallback circle.
    return juce::ImageCache::getFromMemory (data, size);
}

// Copies the float's bit pattern so that the meter key compares values exactly: 0 and -0 count as
// different, and a NaN matches itself.
std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Clamped at zero, so a component narrower than both margins gets an empty plot rather than a
// negative width.
float plotWidth (const juce::Component& c) noexcept { return (float) juce::jmax (0, c.getWidth() - 2 * Layout::plotMargin); }
float plotHeight (const juce::Component& c) noexcept { return (float) juce::jmax (0, c.getHeight() - 2 * Layout::plotMargin); }
} // namespace

EQGraphComponent::HandlePictures EQGraphComponent::HandlePictures::embedded()
{
    return { loadPicture (BinaryData::orb_on_3_png, BinaryData::orb_on_3_pngSize),
             loadPicture (BinaryData::NEW_orb_pass_off_4_png, BinaryData::NEW_orb_pass_off_4_pngSize),
             loadPicture (BinaryData::orb_shelf_png, BinaryData::orb_shelf_pngSize),
             { loadPicture (BinaryData::NEW_orb_band_1_bell_png, BinaryData::NEW_orb_band_1_bell_pngSize),
               loadPicture (BinaryData::NEW_orb_band_2_png, BinaryData::NEW_orb_band_2_pngSize),
               loadPicture (BinaryData::NEW_orb_band_3_png, BinaryData::NEW_orb_band_3_pngSize),
               loadPicture (BinaryData::NEW_orb_band_4_png, BinaryData::NEW_orb_band_4_pngSize),
               loadPicture (BinaryData::NEW_orb_band_5_png, BinaryData::NEW_orb_band_5_pngSize),
               loadPicture (BinaryData::NEW_orb_band_6_bell_png, BinaryData::NEW_orb_band_6_bell_pngSize) } };
}

EQGraphComponent::EQGraphComponent (QUORRELAudioProcessor& p)
    : EQGraphComponent (p, HandlePictures::embedded())
{
}

EQGraphComponent::EQGraphComponent (QUORRELAudioProcessor& p, const HandlePictures& pictures)
    : processor (p),
      gestures (p.apvts, p.owedGestureEnds),
      live (p.apvts),
      currentOrbImage (pictures.defaultOrb),
      cutOffOrbImage (pictures.cutOffOrb),
      cutOnOrbImage (pictures.cutOnOrb)
{
    for (size_t i = 0; i < pictures.bandOrbs.size(); ++i)
        bandOrbImages[i] = pictures.bandOrbs[i];
}

EQGraphComponent::~EQGraphComponent() = default;

// Nothing is laid out here: every position is worked out from the current size when a scene is
// captured or a drag is handled.
void EQGraphComponent::resized() {}

//==============================================================================
float EQGraphComponent::frequencyToProportion (float frequencyHz) noexcept
{
    // Log scale across three decades: 20 Hz maps to 0, 20 kHz to 1 and about 632 Hz to 0.5.
    // Frequencies outside 20..20000 Hz land outside 0..1.
    return std::log (frequencyHz / 20.0f) / std::log (1000.0f);
}

float EQGraphComponent::proportionToFrequency (float proportion) noexcept
{
    // The inverse of the mapping above: 0 gives 20 Hz, 1 gives 20 kHz and 0.5 gives 20·√1000 ≈ 632
    // Hz.
    return 20.0f * std::pow (1000.0f, proportion);
}

float EQGraphComponent::gainToProportion (float gainDb) const noexcept
{
    // Zero is the top edge. On the ±18 dB scale +18 dB maps to 0, 0 dB to 0.5 and -18 dB to 1. The
    // extended scale spans ±30 dB, so there +12 dB sits at 1 - 42/60 = 0.3.
    return extendedScale ? 1.0f - (gainDb + 30.0f) / 60.0f
                         : 1.0f - (gainDb + 18.0f) / 36.0f;
}

float EQGraphComponent::spectrumLevelToProportion (float decibels) noexcept
{
    // Two slopes: -100..-60 dB over the bottom 5 %, then 10 % of the height per 50 dB.
    const float c1 = 1.0f - 0.95f;
    const float c2 = 0.95f - 0.85f;
    // For example, -80 dB gives 1 - 20·0.05/40 = 0.975 and -10 dB gives 0.95 - 50·0.1/50 = 0.85.
    // The clamp pins anything below -100 dB to the bottom and anything above about +415 dB to the
    // top.
    const auto t = decibels < -60.0f ? 1.0f - (decibels + 100.0f) * c1 / 40.0f
                                     : 0.95f - (decibels + 60.0f) * c2 / 50.0f;
    return juce::jlimit (0.0f, 1.0f, t);
}

float EQGraphComponent::scaleRangeDb() const noexcept
{
    return extendedScale ? extendedScaleDb : normalScaleDb;
}

bool EQGraphComponent::gainsNeedExtendedScale() const
{
    // Reads the gains that play, not the parameters. One band beyond the normal range in either
    // direction, strictly, is enough to switch to the extended scale.
    const auto played = processor.settingsInPlay();
    return std::any_of (std::begin (played.gain), std::end (played.gain),
                        [] (float gainDb) { return std::abs (gainDb) > normalScaleDb; });
}

float EQGraphComponent::readParameter (const juce::String& id) const
{
    return ParameterAccess::read (processor.apvts, id);
}

juce::Point<float> EQGraphComponent::getHandlePosition (int handleIndex) const
{
    const auto w = plotWidth (*this);
    const auto h = plotHeight (*this);
    const auto centreY = plotMargin + h * 0.5f;
    const auto played = processor.settingsInPlay();

    // Bands sit at their played frequency and gain, with a fixed x offset per kind of handle. Cuts
    // sit on the plot's vertical middle, and any index outside 0..7 gives the origin.
    if (isBand (handleIndex))
        return { plotMargin + w * frequencyToProportion (played.freq[handleIndex - 1]) + 4.0f,
                 plotMargin + h * gainToProportion (played.gain[handleIndex - 1]) };
    if (handleIndex == 0)
        return { plotMargin + w * frequencyToProportion (played.lowCutFreq) + 6.0f, centreY };
    if (handleIndex == 7)
        return { plotMargin + w * frequencyToProportion (played.highCutFreq) + 2.0f, centreY };
    return {};
}

int EQGraphComponent::findHandleAt (juce::Point<float> position) const
{
    // Returns the first handle in `hitTestOrder` that lies within the radius, or -1 when none is
    // near.
    for (auto index : hitTestOrder)
        if (getHandlePosition (index).getDistanceFrom (position) < hitRadiusPx)
            return index;
    return -1;
}

//==============================================================================
void EQGraphComponent::paint (juce::Graphics& g)
{
    // Paints from its own fresh capture. When no scene was asked for, or the one drawn differs
    // from the one asked for, this paint was not the one `repaintIfChanged` requested, and
    // `strayPaint` makes the next check ask again even if nothing has changed since.
    captureScene (drawnScene);
    if (! sceneAsked || ! (drawnScene == *askedScene))
        strayPaint = true;

    const auto w = plotWidth (*this);
    const auto h = plotHeight (*this);
    const juce::Rectangle<float> plot { plotMargin, plotMargin, w, h };

    drawSpectrum (g, { 11.5f, 14.0f, juce::jmax (0.0f, w - 3.0f), h }, drawnScene);
    drawToneTilt (g, plot, drawnScene);
    drawResponseCurve (g, plot, drawnScene);
    drawHandles (g, drawnScene);
}

void EQGraphComponent::repaintIfChanged()
{
    // Captures into the spare scene and promotes it to the asked scene only when it differs or a
    // stray paint has happened. Swapping the two pointers leaves the old scene free to be
    // overwritten next time.
    captureScene (*nextScene);
    if (sceneAsked && ! strayPaint && *nextScene == *askedScene)
        return;

    std::swap (askedScene, nextScene);
    sceneAsked = true;
    strayPaint = false;
    repaint();
}

// These one-argument overloads each capture a fresh scene into `nextScene` and draw just one layer
// from it, overwriting the spare scene that `repaintIfChanged` fills.
void EQGraphComponent::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area)
{
    captureScene (*nextScene);
    drawSpectrum (g, area, *nextScene);
}

void EQGraphComponent::drawToneTilt (juce::Graphics& g, juce::Rectangle<float> area)
{
    captureScene (*nextScene);
    drawToneTilt (g, area, *nextScene);
}

void EQGraphComponent::drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area)
{
    captureScene (*nextScene);
    drawResponseCurve (g, area, *nextScene);
}

void EQGraphComponent::drawHandles (juce::Graphics& g)
{
    captureScene (*nextScene);
    drawHandles (g, *nextScene);
}

bool EQGraphComponent::Scene::operator== (const Scene& other) const noexcept
{
    // Every captured field takes part, pictures included, so a change in one handle picture alone
    // is enough to trigger a repaint.
    return std::tie (width, height, rangeDb, spectrumRate, magnitudes, tone, curve, handles, handlePictures)
        == std::tie (other.width, other.height, other.rangeDb, other.spectrumRate, other.magnitudes, other.tone,
                     other.curve, other.handles, other.handlePictures);
}

void EQGraphComponent::captureScene (Scene& scene)
{
    scene.width = getWidth();
    scene.height = getHeight();
    scene.rangeDb = scaleRangeDb();
    scene.spectrumRate = processor.processingRate.load();
    processor.inputAnalyser.readMagnitudes (scene.magnitudes[0]);
    processor.outputAnalyser.readMagnitudes (scene.magnitudes[1]);
    scene.tone = live.tone();
    // The curve comes through `measureResponse`'s cache, so settings that have not changed cost no
    // new measurement.
    scene.curve = measureResponse (readMeterInputs());

    // A band whose pictures are missing keeps whatever the band before it left.
    auto carried = currentOrbImage;
    for (int band = 1; band <= 6; ++band)
    {
        const bool shelf = (band == 1 && processor.band1IsShelf.load()) || (band == 6 && processor.band6IsShelf.load());
        const auto& own = bandOrbImages[band - 1];

        // In shelf mode, bands 1 and 6 show the shelf picture when it loaded. Otherwise each band
        // shows its own picture or carries the previous one, starting from the picture
        // `drawHandles` left behind. If band 3's picture failed to load, for instance, band 3
        // shows band 2's.
        if (shelf && cutOnOrbImage.isValid())
            carried = cutOnOrbImage;
        else if (own.isValid())
            carried = own;

        scene.handlePictures[(size_t) band] = carried;
    }

    // Each cut shows the on or the off picture according to its enabled switch.
    for (int cut : { 0, 7 })
        scene.handlePictures[(size_t) cut] = live.cutEnabled (cut) ? cutOnOrbImage : cutOffOrbImage;

    // All eight positions are stored, so moving a single handle is enough to change the scene.
    for (int handle = 0; handle < 8; ++handle)
        scene.handles[(size_t) handle] = getHandlePosition (handle);
}

void EQGraphComponent::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const Scene& scene)
{
    const auto left = area.getX(), top = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto bottom = top + h;
    constexpr int n = SpectrumAnalyser::numBins;
    // Bin k lies at k times this spacing, so the bins run from 0 Hz up to half the rate. A rate of
    // zero before preparation puts every bin at 0 Hz.
    const double binSpacing = scene.spectrumRate / (2.0 * n);

    for (int trace = 0; trace < 2; ++trace)
    {
        SpectrumAnalyser::toDecibels (scene.magnitudes[(size_t) trace], levelsScratch);

        const bool isInput = trace == 0;
        int kept = 0;
        spectrumPath.clear();

        // The input trace is a filled area that starts and ends on the bottom edge. The output
        // trace is a bare line that starts at its first kept point.
        if (isInput)
            spectrumPath.startNewSubPath (left, bottom);

        // Every third bin from 1 is plotted. Bins below 1 Hz or above 20 kHz are skipped, so with
        // no rate yet nothing is kept.
        for (int k = 1; k < n; k += 3)
        {
            const auto f = (float) (k * binSpacing);
            if (f < 1.0f || f > 20000.0f)
                continue;

            // Bins between 1 and 20 Hz map to negative proportions and are clamped onto the left
            // edge.
            const auto x = juce::jlimit (left, left + w, left + w * frequencyToProportion (f));
            const auto y = top + h * spectrumLevelToProportion (levelsScratch[(size_t) k]);

            if (! isInput && kept == 0)
                spectrumPath.startNewSubPath (x, y);
            else
                spectrumPath.lineTo (x, y);
            ++kept;
        }

        if (isInput)
        {
            spectrumPath.lineTo (left + w, bottom);
            spectrumPath.closeSubPath();
            g.setColour (inputSpectrumColour);
            g.fillPath (spectrumPath);
        }
        else if (kept >= 2)
        {
            g.setColour (outputSpectrumColour);
            g.strokePath (spectrumPath, juce::PathStrokeType (1.0f));
        }
    }
}

void EQGraphComponent::drawToneTilt (juce::Graphics& g, juce::Rectangle<float> area, const Scene& scene)
{
    // The tone moves in steps of 0.01 and one step either side of 0.5 still counts as neutral;
    // the tree stores 0.49 as 0.48999998, so the test allows for that rounding.
    const auto a = scene.tone - 0.5f;
    if (std::abs (a) < toneNeutralReach)
        return;

    const auto left = area.getX(), w = area.getWidth();
    // A tone offset of ±0.5 scales to ±6 dB at the ends. A tone of 1.0 gives 6, so the right end
    // rises 6/18 of the half-height above the zero line and the left end drops as far below it.
    const auto amount = a * 12.0f;
    const auto half = area.getHeight() / 2.0f;
    const auto centreY = area.getY() + half;

    // Always on the +-18 dB scale. The wedge follows the tone filter: a brighter tone lifts the
    // high (right) end above the 0 dB line and lowers the low end.
    wedgePath.clear();
    wedgePath.startNewSubPath (left, centreY);
    for (int i = 0; i <= 100; ++i)
    {
        const auto t = (float) i / 100.0f;
        wedgePath.lineTo (left + t * w, centreY + (1.0f - 2.0f * t) * amount / normalScaleDb * half);
    }
    wedgePath.lineTo (left + w, centreY);
    wedgePath.closeSubPath();

    g.setColour (toneWedgeColour);
    g.fillPath (wedgePath);
}

EQGraphComponent::MeterInputs EQGraphComponent::readMeterInputs() const
{
    // The curve shows what plays.
    const auto played = processor.settingsInPlay();
    MeterInputs in {};

    for (size_t i = 0; i < 6; ++i)
    {
        in.gains[i] = played.gain[i];
        in.freqs[i] = played.freq[i];
        in.qs[i] = played.q[i];
        in.shelves[i] = played.isShelf[i];
    }

    in.lowCutEnabled = played.lowCutEnabled;
    in.lowCutFreq = played.lowCutFreq;
    // Cut slopes pass through `SlopeCode::snap` here, so Q values that snap alike give the same
    // cache key and the same curve.
    in.lowCutCode = SlopeCode::snap (played.lowCutQ);
    in.highCutEnabled = played.highCutEnabled;
    in.highCutFreq = played.highCutFreq;
    in.highCutCode = SlopeCode::snap (played.highCutQ);
    return in;
}

const std::vector<std::pair<float, float>>& EQGraphComponent::measureResponse (const MeterInputs& in)
{
    // The meter follows the rate that plays: the window may open before the first prepareToPlay
    // (no rate yet: it measures nothing), and a host may change the rate while it is open.
    if (const auto rate = processor.processingRate.load(); rate != meterSampleRate)
    {
        meterSampleRate = rate;
        responseMeter.prepare (rate);
    }

    // The key packs 32 words of exact bit patterns: four per band, three per cut, and the double
    // rate split into two 32-bit halves. The `jassert` checks that this count fills the key.
    MeterKey key {};
    size_t k = 0;
    for (int i = 0; i < 6; ++i)
    {
        key[k++] = bitsOf (in.gains[i]);
        key[k++] = bitsOf (in.freqs[i]);
        key[k++] = bitsOf (in.qs[i]);
        key[k++] = in.shelves[i] ? 1u : 0u;
    }
    key[k++] = in.lowCutEnabled ? 1u : 0u;
    key[k++] = bitsOf (in.lowCutFreq);
    key[k++] = bitsOf (in.lowCutCode);
    key[k++] = in.highCutEnabled ? 1u : 0u;
    key[k++] = bitsOf (in.highCutFreq);
    key[k++] = bitsOf (in.highCutCode);
    std::uint64_t rateBits;
    std::memcpy (&rateBits, &meterSampleRate, sizeof rateBits);
    key[k++] = (std::uint32_t) rateBits;
    key[k++] = (std::uint32_t) (rateBits >> 32);
    jassert (k == key.size());

    // A matching key reuses the last curve. `hasMeasurement` makes the first call measure whatever
    // the stored key holds.
    if (hasMeasurement && key == lastMeterKey)
        return lastResponse;

    responseMeter.setParameters (in.gains, in.freqs, in.qs, in.shelves,
                                 in.lowCutEnabled, in.lowCutFreq, in.lowCutCode,
                                 in.highCutEnabled, in.highCutFreq, in.highCutCode);
    // Measured across 20 Hz to 20 kHz. The reference returned stays valid until the next new
    // measurement replaces it.
    lastResponse = responseMeter.getMagnitudeResponse (20.0f, 20000.0f);
    lastMeterKey = key;
    hasMeasurement = true;
    return lastResponse;
}

void EQGraphComponent::drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area, const Scene& scene)
{
    const auto left = area.getX(), top = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto centreY = top + h / 2.0f;

    g.setColour (zeroLineColour);
    g.drawLine (left, centreY, left + w, centreY, 1.0f);

    const auto range = scene.rangeDb;

    curvePath.clear();
    int kept = 0;
    for (const auto& [f, db] : scene.curve)
    {
        if (! std::isfinite (db))
            continue;
        // The curve follows the current scale: on ±18 dB, +9 dB sits a quarter of the height above
        // the centre. Points that are not finite or lie more than 1000 px past the plot are
        // dropped, and the line joins the points either side.
        const auto y = centreY - db / range * h / 2.0f;
        if (! std::isfinite (y) || y < top - 1000.0f || y > top + h + 1000.0f)
            continue;
        const auto x = left + w * frequencyToProportion (f);
        if (kept++ == 0)
            curvePath.startNewSubPath (x, y);
        else
            curvePath.lineTo (x, y);
    }

    if (kept > 0)
    {
        g.setColour (curveColour);
        g.strokePath (curvePath, juce::PathStrokeType (1.0f));
    }
}

void EQGraphComponent::drawHandles (juce::Graphics& g, const Scene& scene)
{
    // Bands first, then the low cut and last the high cut over them.
    for (int handle : { 1, 2, 3, 4, 5, 6, 0, 7 })
    {
        const auto& picture = scene.handlePictures[(size_t) handle];
        const auto position = scene.handles[(size_t) handle];
        // A picture that failed to load is drawn as a plain circle in the band or cut colour.
        if (picture.isValid())
            drawPicture (g, picture, position);
        else
            drawFallbackCircle (g, position, isBand (handle) ? bandFallbackColour : cutFallbackColour);
    }

    // The last band drawn leaves its picture for the next paint.
    currentOrbImage = scene.handlePictures[6];
}

void EQGraphComponent::drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Point<float> handle)
{
    // Pictures are drawn at a third of their pixel size, centred on the handle's x and 4 px below
    // its y, so a 60×60 picture covers 20×20 px.
    const auto w = (float) picture.getWidth() / 3.0f;
    const auto h = (float) picture.getHeight() / 3.0f;
    g.setOpacity (1.0f);
    g.drawImage (picture, (int) (handle.x - w / 2.0f), (int) (handle.y + 4.0f - h / 2.0f), (int) w, (int) h,
                 0, 0, picture.getWidth(), picture.getHeight());
}

void EQGraphComponent::drawFallbackCircle (juce::Graphics& g, juce::Point<float> handle, juce::Colour fill)
{
    // A 15 px circle, shifted down 4 px like the pictures.
    const juce::Rectangle<float> bounds { handle.x - 7.5f, handle.y + 4.0f - 7.5f, 15.0f, 15.0f };
    g.setColour (fill);
    g.fillEllipse (bounds);
    g.setColour (inkColour);
    g.drawEllipse (bounds, 1.0f);
}

//==============================================================================
juce::String EQGraphComponent::handleValueText (int handleIndex, float frequencyHz, float gainDb) const
{
    // Cut text ignores the gain: the low cut reads in hertz labelled High-Pass, the high cut in
    // kilohertz labelled Low-Pass.
    if (handleIndex == 0)
        return ValueText::hertz (frequencyHz) + " (High-Pass)";
    if (handleIndex == 7)
        return ValueText::kilohertz (frequencyHz) + " (Low-Pass)";

    return ValueText::frequency (frequencyHz) + ", " + ValueText::gain (gainDb);
}

void EQGraphComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto index = findHandleAt (e.position);
    // Away from every handle the readout hides, but not during a moved drag, whose readout follows
    // the dragged handle.
    if (index < 0)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        if (hoverVisible && ! dragMoved)
        {
            hoverVisible = false;
            repaint();
        }
        return;
    }

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    hoverVisible = true;
    hoverPosition = getHandlePosition (index);
    // On a handle, the readout shows the values that play.
    const auto played = processor.settingsInPlay();
    if (isBand (index))
        hoverText = handleValueText (index, played.freq[index - 1], played.gain[index - 1]);
    else
        hoverText = handleValueText (index, index == 0 ? played.lowCutFreq : played.highCutFreq, 0.0f);
    repaint();
}

void EQGraphComponent::mouseExit (const juce::MouseEvent&)
{
    hoverVisible = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void EQGraphComponent::openGesturesOfGrab (int handleIndex)
{
    juce::StringArray ids;
    // A band grab opens gestures on its own frequency and gain and on the global frequency and
    // gain, which are the four a drag writes. A cut grab opens its frequency and the global
    // frequency. Any other index opens nothing.
    if (isBand (handleIndex))
        ids = { ParamIDs::bandFreq (handleIndex), ParamIDs::bandGain (handleIndex), ParamIDs::freqGlobal, ParamIDs::gainGlobal };
    else if (isCut (handleIndex))
        ids = { ParamIDs::elementFreq (handleIndex), ParamIDs::freqGlobal };

    for (const auto& id : ids)
        gestures.begin (id);
}

void EQGraphComponent::commitGlobalTrio (int element)
{
    // Writes the trio back into the element being left. Its Q goes straight into the processor's
    // `bandQ` rather than through a parameter.
    const auto q = readParameter (ParamIDs::qGlobal);
    const auto frequency = readParameter (ParamIDs::freqGlobal);

    // A cut keeps what it played: the corner as its own parameter holds it, the slope as a code.
    if (isCut (element))
    {
        processor.bandQ[(size_t) element].store (SlopeCode::snap (q));
        gestures.write (ParamIDs::elementFreq (element), processor.toCutFrequency (element, frequency));
        return;
    }

    processor.bandQ[(size_t) element].store (q);
    const auto gain = readParameter (ParamIDs::gainGlobal);
    gestures.write (ParamIDs::bandGain (element), gain);
    gestures.write (ParamIDs::bandFreq (element), frequency);
}

void EQGraphComponent::loadGlobalTrio (int handleIndex)
{
    // Loads the new element's values into the trio. Selecting a cut leaves the global gain as it
    // was.
    if (isBand (handleIndex))
    {
        const auto gain = readParameter (ParamIDs::bandGain (handleIndex));
        const auto frequency = readParameter (ParamIDs::bandFreq (handleIndex));
        const auto q = processor.bandQ[(size_t) handleIndex].load();
        gestures.write (ParamIDs::gainGlobal, gain);
        gestures.write (ParamIDs::freqGlobal, frequency);
        gestures.write (ParamIDs::qGlobal, q);
    }
    else if (isCut (handleIndex))
    {
        // The knobs show the selected cut: its own corner and its slope code.
        const auto frequency = readParameter (ParamIDs::elementFreq (handleIndex));
        const auto code = SlopeCode::snap (processor.bandQ[(size_t) handleIndex].load());
        gestures.write (ParamIDs::freqGlobal, frequency);
        gestures.write (ParamIDs::qGlobal, code);
    }
}

void EQGraphComponent::mouseDown (const juce::MouseEvent& e)
{
    // A grab whose release never came ends before another begins.
    gestures.endAll();

    // Until the processor is prepared, a press grabs nothing.
    if (! processor.prepared.load())
        return;

    dragIndex = findHandleAt (e.position);
    mouseDownPosition = e.position;
    lastDragPosition = e.position;
    if (dragIndex < 0)
        return;

    // A program or a restore under way on another thread is still writing the selection and the
    // trio: the press would commit and load its half-written values. It selects nothing.
    auto start = processor.editSequence.mark();
    // A failed mark means such a write is in flight. The press is dropped with `dragIndex` at -1,
    // so the drag and release that follow do nothing.
    if (! start)
    {
        dragIndex = -1;
        return;
    }

    dragMoved = false;
    const auto index = dragIndex;
    // Gestures open before any write, so the commit and load below fall inside the held gestures
    // wherever their IDs match, and use a gesture of their own otherwise.
    openGesturesOfGrab (index);

    // The element selected so far already plays from the trio: pressing it again loads nothing.
    // Otherwise the old element keeps what it played and the new one's values go into the trio,
    // as one edit: a block reads the selection and the trio either before it or after it.
    const auto previous = processor.selectedBand.load();
    if (previous != index)
    {
        const EditSequence::Scope edit (processor.editSequence);
        // The mark passes through this edit, and `letGoIfReplaced` later tests that carried mark
        // with `overtakes`.
        start = edit.carry (start);

        if (previous >= 0)
            commitGlobalTrio (previous);

        loadGlobalTrio (index);
        processor.selectedBand.store (index);
    }

    grabStart = start;

    repaint();
    if (auto* editor = findParentComponentOfClass<QUORRELAudioProcessorEditor>())
        editor->repaint();
}

void EQGraphComponent::letGoIfReplaced()
{
    // Once another edit has overtaken the one this grab started from, the grab is dropped: its
    // gestures end and the drag state clears, so the rest of that drag writes nothing.
    if (dragIndex >= 0 && processor.editSequence.overtakes (grabStart))
    {
        gestures.endAll();
        dragIndex = -1;
        dragMoved = false;
        hoverVisible = false;
        repaint();
    }

    // Sends any ends still owed, unless a restore is under way.
    gestures.settle();
}

void EQGraphComponent::mouseDrag (const juce::MouseEvent& e)
{
    letGoIfReplaced();

    if (dragIndex < 0)
        return;
    // The dead zone is measured from the press point, and once crossed it stays crossed for the
    // rest of the grab.
    if (mouseDownPosition.getDistanceFrom (e.position) > deadZonePx)
        dragMoved = true;
    if (! dragMoved)
        return;

    const auto index = dragIndex;
    const auto w = plotWidth (*this);
    const auto h = plotHeight (*this);

    // Pointer x is held between 20.5 px and 15 px short of the plot's right edge, then turned into
    // a proportion and a frequency. An empty plot gives 20 Hz.
    const auto x = e.position.x < 20.5f ? 20.5f : juce::jmin (e.position.x, w + plotMargin - 15.0f);
    const auto proportion = w > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plotMargin) / w) : 0.0f;
    const auto frequency = proportionToFrequency (proportion);

    // Gain moves by the step since the last event, starting from the gain that plays now. On a 360
    // px plot at ±18 dB, 10 px down lowers it by 2·18/360·10 = 1 dB.
    const auto dy = e.position.y - lastDragPosition.y;
    lastDragPosition = e.position;

    if (isBand (index))
    {
        const auto startGain = processor.settingsInPlay().gain[index - 1];
        const auto gainStep = h > 0.0f ? 2.0f * scaleRangeDb() / h * dy : 0.0f;
        const auto gain = juce::jlimit (-dragGainLimitDb, dragGainLimitDb, startGain - gainStep);
        const auto lowest = bandLowestHz[index - 1];
        // Holds the frequency to the band's own range, for example 20..500 Hz for band 1. The
        // global knobs get the same values because the grabbed band is the selected one.
        const auto held = frequency < lowest ? lowest : juce::jmin (frequency, bandHighestHz[index - 1]);
        gestures.write (ParamIDs::bandFreq (index), held);
        gestures.write (ParamIDs::bandGain (index), gain);
        gestures.write (ParamIDs::freqGlobal, held);
        gestures.write (ParamIDs::gainGlobal, gain);
        hoverText = handleValueText (index, held, gain);
    }
    else
    {
        // The selected cut plays "freq_global" as its own parameter holds it, so both take the
        // corner where the cut's range stops it; the text shows where the pointer is.
        const auto corner = processor.toCutFrequency (index, frequency);
        gestures.write (ParamIDs::elementFreq (index), corner);
        gestures.write (ParamIDs::freqGlobal, corner);
        hoverText = handleValueText (index, frequency, 0.0f);
    }

    // The scale follows the values just written, here and in the editor's background alike.
    extendedScale = gainsNeedExtendedScale();
    if (auto* editor = findParentComponentOfClass<QUORRELAudioProcessorEditor>())
        editor->updateScale();

    hoverPosition = getHandlePosition (index);
    hoverVisible = true;
    repaint();
}

void EQGraphComponent::resetHandle (int handleIndex)
{
    // An alt-release resets a cut's frequency only, leaving its switch and slope as they were.
    if (isCut (handleIndex))
    {
        const auto frequency = handleIndex == 0 ? QUORRELAudioProcessor::defaultLowCutFrequency
                                                : QUORRELAudioProcessor::defaultHighCutFrequency;
        gestures.write (ParamIDs::elementFreq (handleIndex), frequency);
        gestures.write (ParamIDs::freqGlobal, frequency);
        return;
    }

    // A band goes back to 0 dB and its default frequency and Q, and the trio mirrors them since
    // the grabbed band is selected.
    const auto frequency = QUORRELAudioProcessor::defaultBandFrequencies[(size_t) handleIndex - 1];
    const auto q = QUORRELAudioProcessor::defaultQ;
    gestures.write (ParamIDs::bandGain (handleIndex), 0.0f);
    gestures.write (ParamIDs::bandFreq (handleIndex), frequency);
    processor.bandQ[(size_t) handleIndex].store (q);
    gestures.write (ParamIDs::gainGlobal, 0.0f);
    gestures.write (ParamIDs::freqGlobal, frequency);
    gestures.write (ParamIDs::qGlobal, q);
}

void EQGraphComponent::clickHandle (int handleIndex)
{
    // A click toggles a cut's switch, counting any value above 0.5 as on. Among the bands only 1
    // and 6 respond.
    if (isCut (handleIndex))
    {
        const auto& id = cutEnabledId (handleIndex);
        gestures.write (id, readParameter (id) > 0.5f ? 0.0f : 1.0f);
        return;
    }
    if (handleIndex != 1 && handleIndex != 6)
        return;

    auto& isShelf = handleIndex == 1 ? processor.band1IsShelf : processor.band6IsShelf;
    auto& rememberedQ = handleIndex == 1 ? processor.band1RememberedQ : processor.band6RememberedQ;
    auto& q = processor.bandQ[(size_t) handleIndex];
    const bool wasShelf = isShelf.load();

    // Turning shelf on stores the bell's Q and switches to `shelfQ`. Turning it off restores the
    // stored Q, and the global Q knob follows either way.
    const auto newQ = wasShelf ? rememberedQ.load() : shelfQ;
    if (! wasShelf)
        rememberedQ.store (q.load());
    q.store (newQ);
    gestures.write (ParamIDs::qGlobal, newQ);
    isShelf.store (! wasShelf);
}

void EQGraphComponent::mouseUp (const juce::MouseEvent& e)
{
    // This may already have dropped the grab, leaving `index` at -1 so that the release only
    // clears the drag state.
    letGoIfReplaced();

    const auto index = dragIndex;
    if (index >= 0)
    {
        if (e.mods.isAltDown())
            resetHandle (index);
        else if (! dragMoved)
            clickHandle (index);

        gestures.endAll();   // in the order they were opened
    }

    dragIndex = -1;
    dragMoved = false;
    hoverVisible = false;
    repaint();
}
