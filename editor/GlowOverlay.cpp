#include "editor/GlowOverlay.h"

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float visibleLevel = 0.001f;
constexpr float spotMoveThreshold = 0.01f;

enum class StopColour { white, middle, outer };

// A gradient's colours from the centre out: the start colour first, then the added stops. The
// alpha of each is its share of the level.
struct Stop
{
    double position;
    StopColour colour;
    float share;
};

constexpr Stop glowStops[] {
    { 0.0, StopColour::white, 1.0f }, { 0.1, StopColour::white, 0.85f }, { 0.25, StopColour::middle, 0.6f },
    { 0.4, StopColour::middle, 0.35f }, { 0.55, StopColour::outer, 0.2f }, { 0.7, StopColour::outer, 0.1f },
    { 1.0, StopColour::outer, 0.05f },
};

constexpr Stop spotStops[] {
    { 0.0, StopColour::white, 1.0f }, { 0.15, StopColour::white, 0.75f }, { 0.3, StopColour::middle, 0.45f },
    { 0.5, StopColour::outer, 0.15f }, { 0.7, StopColour::outer, 0.03f },
};

juce::Colour colourOf (StopColour colour, const GlowSettings& settings)
{
    switch (colour)
    {
        case StopColour::middle: return settings.middleColour;
        case StopColour::outer: return settings.outerColour;
        case StopColour::white: break;
    }
    return juce::Colours::white;
}

// The alpha bytes the framework makes of each stop's level.
template <size_t numStops>
std::array<juce::uint8, numStops> alphasOf (const Stop (&stops)[numStops], float level)
{
    std::array<juce::uint8, numStops> alphas {};
    for (size_t i = 0; i < numStops; ++i)
        alphas[i] = juce::Colours::white.withAlpha (level * stops[i].share).getAlpha();
    return alphas;
}

/**
    The software renderer's radial gradient fill, reproduced pixel for pixel: the same colour table
    from the gradient, centred on pixel centres, indexed by the rounded distance. Both gradients
    of a frame then go in one pass over the lit area, blended as the renderer blends them.
*/
class RadialRamp
{
public:
    explicit RadialRamp (juce::ColourGradient gradient)
    {
        const auto toPixelCentres = juce::AffineTransform::translation (-0.5f, -0.5f);
        gradient.point1.applyTransform (toPixelCentres);
        gradient.point2.applyTransform (toPixelCentres);
        lastIndex = gradient.createLookupTable ({}, table) - 1;
        centreX = gradient.point1.x;
        centreY = gradient.point1.y;
        const auto diff = gradient.point1 - gradient.point2;
        maxDistSquared = diff.x * diff.x + diff.y * diff.y;
        invScale = lastIndex / std::sqrt (maxDistSquared);
    }

    /** Where the pixel (x, y) falls on the colour table. */
    [[nodiscard]] juce::uint16 indexAt (int x, int y) const noexcept
    {
        const auto dx = x - centreX, dy = y - centreY;
        const auto distSquared = dx * dx + dy * dy;
        return (juce::uint16) (distSquared >= maxDistSquared ? lastIndex : juce::roundToInt (std::sqrt (distSquared) * invScale));
    }

    [[nodiscard]] juce::PixelARGB colourAt (juce::uint16 index) const noexcept { return table[index]; }

    /** Everything the indices depend on: equal geometry, equal indices. */
    [[nodiscard]] std::array<double, 4> geometry() const noexcept { return { centreX, centreY, maxDistSquared, (double) lastIndex }; }

private:
    juce::HeapBlock<juce::PixelARGB> table;
    int lastIndex = 0;
    double centreX = 0.0, centreY = 0.0, maxDistSquared = 0.0, invScale = 0.0;
};

// Each channel value un-premultiplied by each alpha, as PixelARGB::unpremultiply computes it,
// so the soft edge needs no division per pixel. Indexed by alpha * 256 + channel.
const std::array<juce::uint8, 256 * 256>& unpremultipliedByAlpha()
{
    static const auto table = []
    {
        std::array<juce::uint8, 256 * 256> values {};
        for (juce::uint32 alpha = 1; alpha < 256; ++alpha)
            for (juce::uint32 c = 0; c < 256; ++c)
                values[alpha * 256 + c] = (juce::uint8) (alpha == 255 ? c : juce::jmin (255u, c * 255u / alpha));
        return values;
    }();
    return table;
}

// Calls f (x, y, pixel) for each pixel of the area, rectangle by rectangle, rows outer.
template <typename Function>
void forEachPixel (const juce::RectangleList<int>& area, const juce::Image::BitmapData& data, Function&& f)
{
    for (const auto& r : area)
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* pixel = data.getPixelPointer (r.getX(), y);
            for (int x = r.getX(); x < r.getRight(); ++x, pixel += data.pixelStride)
                f (x, y, reinterpret_cast<juce::PixelARGB*> (pixel));
        }
}

// A radial gradient that fades to transparent outerColour at the radius.
template <size_t numStops>
juce::ColourGradient radialGradient (const Stop (&stops)[numStops], const std::array<juce::uint8, numStops>& alphas,
                                     juce::Point<float> centre, float radius, const GlowSettings& settings)
{
    juce::ColourGradient gradient (colourOf (stops[0].colour, settings).withAlpha (alphas[0]), centre,
                                   settings.outerColour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    for (size_t i = 1; i < numStops; ++i)
        gradient.addColour (stops[i].position, colourOf (stops[i].colour, settings).withAlpha (alphas[i]));
    return gradient;
}

// Software images keep their pixels in memory we can walk row by row, on every platform.
juce::Image makeImage (juce::Image::PixelFormat format, int w, int h, bool clear)
{
    return { format, w, h, clear, juce::SoftwareImageType() };
}

// The largest rectangle of pixels that are all 0, found row by row as the largest rectangle
// under the histogram of zero runs that end in that row.
juce::Rectangle<int> largestZeroRectangle (const juce::Image::BitmapData& data)
{
    std::vector<int> runs ((size_t) data.width + 1, 0);   // the extra 0 closes every bar
    std::vector<int> open;
    juce::Rectangle<int> best;

    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
            runs[(size_t) x] = row[x * data.pixelStride] == 0 ? runs[(size_t) x] + 1 : 0;

        open.clear();
        for (int x = 0; x <= data.width; ++x)
        {
            while (! open.empty() && runs[(size_t) open.back()] >= runs[(size_t) x])
            {
                const int height = runs[(size_t) open.back()];
                open.pop_back();
                const int left = open.empty() ? 0 : open.back() + 1;
                if ((x - left) * height > best.getWidth() * best.getHeight())
                    best = { left, y + 1 - height, x - left, height };
            }
            open.push_back (x);
        }
    }
    return best;
}

// Whether each pixel of a picture has any alpha, row-major.
std::vector<bool> silhouetteOf (const juce::Image& picture)
{
    const int w = picture.getWidth(), h = picture.getHeight();
    std::vector<bool> inside ((size_t) (w * h), false);
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* line = data.getLinePointer (y);
        for (int x = 0; x < w; ++x)
        {
            const auto* pixel = line + x * data.pixelStride;
            juce::uint8 alpha = 255;
            if (data.pixelFormat == juce::Image::ARGB)
                alpha = reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha();
            else if (data.pixelFormat == juce::Image::SingleChannel)
                alpha = *pixel;
            inside[(size_t) (y * w + x)] = alpha != 0;
        }
    }
    return inside;
}
} // namespace

GlowOverlay::GlowOverlay (const GlowSettings& s)
    : settings (s)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);

    if (settings.timerHz > 0)
        startTimerHz (settings.timerHz);
}

GlowOverlay::~GlowOverlay()
{
    stopTimer();
}

void GlowOverlay::setMask (const juce::Image& mask)
{
    maskImage = mask;
    maskReady = false;
    frameValid = false;
    forgetRampIndices();
    repaints.forget();
}

void GlowOverlay::triggerPulse()
{
    pulseActive = true;
    pulsePhase = 0.0f;
}

void GlowOverlay::setSignalActive (bool active)
{
    signalActive = active;
}

void GlowOverlay::setSpotPosition (float x, float y)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    y = juce::jlimit (0.0f, 1.0f, y);

    // The spot jumps rather than glides: small moves are ignored.
    if (std::abs (x - spotX) > spotMoveThreshold || std::abs (y - spotY) > spotMoveThreshold)
    {
        spotX = x;
        spotY = y;
    }
}

void GlowOverlay::timerCallback()
{
    if (pulseActive)
    {
        pulsePhase += settings.pulseStep;
        if (pulsePhase >= pi)
        {
            pulseActive = false;
            pulsePhase = 0.0f;
        }
    }

    // Without signal the breath holds its phase and resumes from it.
    if (signalActive)
    {
        breathPhase += settings.breathStep;
        if (breathPhase >= twoPi)
            breathPhase -= twoPi;
    }

    float target = 0.0f;
    if (pulseActive)
        target = std::sin (pulsePhase);
    else if (signalActive)
        target = (std::sin (breathPhase) + 1.0f) * 0.5f * (settings.breathMax - settings.breathMin) + settings.breathMin;

    spotLevel += (settings.spotBaseLevel - spotLevel) * settings.riseCoefficient;

    const auto coefficient = glowLevel > target ? settings.fallCoefficient : settings.riseCoefficient;
    glowLevel += (target - glowLevel) * coefficient;

    if (repaints.needsRepaint (currentInputs()))
        repaintLitArea();
}

void GlowOverlay::repaintLitArea()
{
    // Inside the cleared core the frame is transparent (and never drawn), so the rest will do.
    if (maskNeedsPreparing() || ! hasPreparedMask())
    {
        repaint();
        return;
    }

    juce::RectangleList<int> area (getLocalBounds());
    area.subtract (cutOutCore);
    for (const auto& rectangle : area)
        repaint (rectangle);
}

void GlowOverlay::paint (juce::Graphics& g)
{
    repaints.painted (currentInputs());

    if (glowLevel < visibleLevel && spotLevel < visibleLevel)
        return;
    if (! renderImage.isValid())
        return;

    // Preparing first gives the same mask as preparing inside applyMask (it depends on the sizes
    // only), and lets the frame skip the pixels the mask would clear anyway.
    if (maskNeedsPreparing())
        prepareMask();

    // A paint of the panel's inside (a knob, the display) has nothing of the frame to show.
    if (hasPreparedMask() && cutOutCore.contains (g.getClipBounds()))
        return;

    if (const auto inputs = currentInputs(); ! frameValid || inputs != lastInputs)
    {
        renderGlow (inputs);
        applyMask();
        lastInputs = inputs;
        frameValid = true;
    }

    juce::Graphics::ScopedSaveState state (g);
    // The frame is transparent inside the cut-out, where drawing would change nothing. One
    // rectangle keeps the clip cheap for the framework, unlike the many of the lit area; a clip
    // that stays outside it needs no change.
    if (hasPreparedMask() && g.clipRegionIntersects (cutOutCore))
        g.excludeClipRegion (cutOutCore);
    g.setOpacity (1.0f);
    g.drawImageAt (renderImage, 0, 0);
}

bool GlowOverlay::FrameInputs::operator== (const FrameInputs& other) const noexcept
{
    return std::tie (glowOn, spotOn, glowAlphas, spotAlphas, spotX, spotY)
        == std::tie (other.glowOn, other.spotOn, other.glowAlphas, other.spotAlphas, other.spotX, other.spotY);
}

GlowOverlay::FrameInputs GlowOverlay::currentInputs() const noexcept
{
    FrameInputs inputs;
    inputs.glowOn = glowLevel > visibleLevel;
    inputs.spotOn = spotLevel > visibleLevel;
    if (inputs.glowOn)
        inputs.glowAlphas = alphasOf (glowStops, glowLevel);
    if (inputs.spotOn)
    {
        inputs.spotAlphas = alphasOf (spotStops, spotLevel);
        inputs.spotX = spotX;
        inputs.spotY = spotY;
    }
    return inputs;
}

void GlowOverlay::forgetRampIndices()
{
    glowIndices.valid = false;
    spotIndices.valid = false;
}

bool GlowOverlay::hasPreparedMask() const noexcept
{
    return maskImage.isValid() && preparedMask.isValid();
}

bool GlowOverlay::maskNeedsPreparing() const noexcept
{
    return renderImage.isValid() && maskImage.isValid()
        && (! maskReady || ! preparedMask.isValid() || preparedMask.getBounds() != renderImage.getBounds());
}

void GlowOverlay::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
    {
        renderImage = makeImage (juce::Image::ARGB, getWidth(), getHeight(), true);
        wholeArea = renderImage.getBounds();
        frameValid = false;
        forgetRampIndices();
        repaints.forget();
    }
}

std::vector<juce::ColourGradient> GlowOverlay::getFrameGradients() const
{
    std::vector<juce::ColourGradient> gradients;
    if (const auto inputs = currentInputs(); renderImage.isValid())
    {
        if (inputs.glowOn)
            gradients.push_back (glowGradient (inputs));
        if (inputs.spotOn)
            gradients.push_back (spotGradient (inputs));
    }
    return gradients;
}

juce::ColourGradient GlowOverlay::glowGradient (const FrameInputs& inputs) const
{
    const auto w = (float) renderImage.getWidth(), h = (float) renderImage.getHeight();
    return radialGradient (glowStops, inputs.glowAlphas, { w * 0.5f, h * 0.5f }, 0.95f * juce::jmax (w, h), settings);
}

juce::ColourGradient GlowOverlay::spotGradient (const FrameInputs& inputs) const
{
    const auto w = (float) renderImage.getWidth(), h = (float) renderImage.getHeight();
    return radialGradient (spotStops, inputs.spotAlphas, { w * inputs.spotX, h * inputs.spotY },
                           settings.spotRadius * juce::jmax (w, h), settings);
}

void GlowOverlay::renderGlow (const FrameInputs& inputs)
{
    // Pixels outside the lit area are never drawn, so they need clearing only when that area or
    // the image is new.
    if (! frameValid)
        renderImage.clear (renderImage.getBounds());

    const auto& area = hasPreparedMask() ? litArea : wholeArea;
    const juce::Image::BitmapData data (renderImage, juce::Image::BitmapData::readWrite);

    // Where each pixel falls on a ramp's table depends on its geometry alone, not on the levels.
    const auto indicesFor = [&] (const RadialRamp& ramp, RampIndices& indices) -> const std::vector<juce::uint16>&
    {
        if (! indices.valid || indices.geometry != ramp.geometry())
        {
            indices.values.clear();
            forEachPixel (area, data, [&] (int x, int y, juce::PixelARGB*) { indices.values.push_back (ramp.indexAt (x, y)); });
            indices.geometry = ramp.geometry();
            indices.valid = true;
        }
        return indices.values;
    };

    std::optional<RadialRamp> glow, spot;
    const std::vector<juce::uint16>* glowAt = nullptr;
    const std::vector<juce::uint16>* spotAt = nullptr;
    if (inputs.glowOn)
        glowAt = &indicesFor (glow.emplace (glowGradient (inputs)), glowIndices);
    if (inputs.spotOn)
        spotAt = &indicesFor (spot.emplace (spotGradient (inputs)), spotIndices);

    size_t i = 0;
    forEachPixel (area, data, [&] (int, int, juce::PixelARGB* pixel)
    {
        // Over transparent black the first fill leaves its own colour.
        juce::PixelARGB colour (0, 0, 0, 0);
        if (glow)
            colour = glow->colourAt ((*glowAt)[i]);
        // Beyond its radius the spot is transparent black, whose blend changes nothing.
        if (spot)
            if (const auto light = spot->colourAt ((*spotAt)[i]); light.getNativeARGB() != 0)
                colour.blend (light);
        pixel->set (colour);
        ++i;
    });
}

void GlowOverlay::prepareMask()
{
    if (! maskImage.isValid() || ! renderImage.isValid())
        return;

    const int w = renderImage.getWidth(), h = renderImage.getHeight();
    const int maskW = maskImage.getWidth(), maskH = maskImage.getHeight();
    const int offX = (w - maskW) / 2, offY = (h - maskH) / 2;
    const int feather = juce::jmax (0, settings.featherPixels);

    preparedMask = makeImage (juce::Image::SingleChannel, w, h, false);
    const juce::Image::BitmapData out (preparedMask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        std::fill_n (out.getLinePointer (y), (size_t) w * (size_t) out.pixelStride, (juce::uint8) 255);

    const auto inside = silhouetteOf (maskImage);
    const auto isInside = [&] (int mx, int my) { return inside[(size_t) (my * maskW + mx)]; };
    const auto pixelAt = [&] (int px, int py) -> juce::uint8*
    {
        if (px < 0 || py < 0 || px >= w || py >= h)
            return nullptr;
        return out.getLinePointer (py) + px * out.pixelStride;
    };

    for (int my = 0; my < maskH; ++my)
        for (int mx = 0; mx < maskW; ++mx)
            if (isInside (mx, my))
                if (auto* p = pixelAt (mx + offX, my + offY))
                    *p = 0;

    if (feather > 0)
    {
        // The nearest silhouette pixel in a (2F + 1)^2 square, found in two passes: first the
        // nearest one along each mask row (within F), then the best of the 2F + 1 rows.
        const int grownW = maskW + 2 * feather;
        constexpr int none = std::numeric_limits<int>::max() / 4;
        std::vector<int> rowDistance ((size_t) (grownW * maskH), none);

        for (int my = 0; my < maskH; ++my)
        {
            auto* row = rowDistance.data() + (size_t) (my * grownW);
            int last = -none;
            for (int gx = 0; gx < grownW; ++gx)
            {
                const int mx = gx - feather;
                if (mx >= 0 && mx < maskW && isInside (mx, my))
                    last = mx;
                row[gx] = mx - last;
            }
            last = none;
            for (int gx = grownW - 1; gx >= 0; --gx)
            {
                const int mx = gx - feather;
                if (mx >= 0 && mx < maskW && isInside (mx, my))
                    last = mx;
                row[gx] = juce::jmin (row[gx], last - mx);
            }
        }

        // Edge values by squared distance: the light kept is d / F of full.
        std::vector<juce::uint8> edgeValue ((size_t) (feather * feather + 1));
        for (int d2 = 0; d2 <= feather * feather; ++d2)
            edgeValue[(size_t) d2] = (juce::uint8) (int) (std::sqrt ((float) d2) / (float) feather * 255.0f);

        for (int my = -feather; my < maskH + feather; ++my)
        {
            for (int mx = -feather; mx < maskW + feather; ++mx)
            {
                auto* p = pixelAt (mx + offX, my + offY);
                if (p == nullptr || *p == 0)
                    continue;

                int best = none;
                for (int dy = -feather; dy <= feather; ++dy)
                {
                    const int ry = my + dy;
                    if (ry < 0 || ry >= maskH)
                        continue;
                    const int dx = rowDistance[(size_t) (ry * grownW + mx + feather)];
                    if (dx <= feather)
                        best = juce::jmin (best, dx * dx + dy * dy);
                }

                if (best <= feather * feather)
                    *p = edgeValue[(size_t) best];
            }
        }
    }

    // Rows with the same lit spans are joined into one band, so the area stays a few hundred
    // rectangles at most.
    litArea.clear();
    edgeRuns.clear();
    std::vector<juce::Range<int>> spans, bandSpans;
    int bandTop = 0;
    const auto closeBand = [&] (int bottom)
    {
        for (const auto& span : bandSpans)
            litArea.addWithoutMerging ({ span.getStart(), bandTop, span.getLength(), bottom - bandTop });
    };

    for (int y = 0; y < h; ++y)
    {
        const auto* row = out.getLinePointer (y);
        spans.clear();
        for (int x = 0; x < w;)
        {
            const auto value = row[x * out.pixelStride];
            int end = x + 1;
            while (end < w && (row[end * out.pixelStride] == 0) == (value == 0)
                   && (row[end * out.pixelStride] == 255) == (value == 255))
                ++end;
            if (value != 0 && ! spans.empty() && spans.back().getEnd() == x)
                spans.back().setEnd (end);
            else if (value != 0)
                spans.emplace_back (x, end);
            if (value != 0 && value != 255)
                edgeRuns.push_back ({ y, x, end });
            x = end;
        }

        if (y == 0 || spans != bandSpans)
        {
            closeBand (y);
            bandSpans = spans;
            bandTop = y;
        }
    }
    closeBand (h);
    cutOutCore = largestZeroRectangle (out);

    maskReady = true;
    frameValid = false;   // the last frame was drawn through another mask
    forgetRampIndices();
}

void GlowOverlay::applyMask()
{
    if (! renderImage.isValid() || ! maskImage.isValid())
        return;

    if (maskNeedsPreparing())
        prepareMask();
    if (! preparedMask.isValid())
        return;

    // Pixels the mask clears were never drawn (the frame is clipped to the lit area) and pixels it
    // keeps stay as they are, so only the soft edge is touched. Same result as reading and writing
    // each pixel through the framework: colour un-premultiplied, alpha scaled and truncated.
    const juce::Image::BitmapData render (renderImage, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData mask (preparedMask, juce::Image::BitmapData::readOnly);

    for (const auto& run : edgeRuns)
    {
        auto* dst = render.getPixelPointer (run.x0, run.y);
        const auto* keep = mask.getPixelPointer (run.x0, run.y);

        for (int x = run.x0; x < run.x1; ++x, dst += render.pixelStride, keep += mask.pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dst);
            const auto alpha = pixel->getAlpha();
            const auto masked = (juce::uint32) ((alpha * (juce::uint32) *keep) / 255);

            // The framework's premultiply of the un-premultiplied channel (the framework's own rounding).
            const auto* unpremultiplied = unpremultipliedByAlpha().data() + alpha * 256;
            const auto channel = [&] (juce::uint8 c) { return (juce::uint8) ((unpremultiplied[c] * masked + 0x7f) >> 8); };

            if (masked == 0)
                pixel->setARGB (0, 0, 0, 0);
            else if (masked < 255)
                pixel->setARGB ((juce::uint8) masked, channel (pixel->getRed()), channel (pixel->getGreen()), channel (pixel->getBlue()));
        }
    }
}
