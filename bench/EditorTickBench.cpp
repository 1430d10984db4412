#include "Ratio.h"

#include <benchmark/benchmark.h>
#include <memory>

#include "BinaryData.h"
#include "editor/EQGraphComponent.h"
#include "editor/GlowOverlay.h"
#include "editor/Layout.h"
#include "engine/EQResponseMeter.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

// One tick of the editor's 33 ms timer on the message thread: the response display's paint
// (with its curve measurement) and the glow overlay's animation step and paint.
//
// The reference is the straightforward form: the curve measured at every paint, and the glow
// drawn afresh with the framework's gradient fills at every paint, its mask applied pixel by
// pixel through getPixelAt / setPixelAt.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double tickSeconds = 0.033;

struct EditorTick
{
    EditorTick()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        processor.prepareToPlay (sampleRate, 512);
        ParameterAccess::write (processor.apvts, ParamIDs::band2Gain, 6.0f);
        ParameterAccess::write (processor.apvts, ParamIDs::band5Gain, -4.0f);
        ParameterAccess::write (processor.apvts, ParamIDs::tone, 0.7f);

        // Built after preparing: the display's meter takes the processor's rate at construction.
        graph = std::make_unique<EQGraphComponent> (processor);
        graph->setSize (Layout::display.w, Layout::display.h);
        referenceMeter.prepare (sampleRate);

        const auto mask = juce::ImageCache::getFromMemory (BinaryData::QUORREL_glow_mask_png, BinaryData::QUORREL_glow_mask_pngSize);
        for (auto* overlay : { &glow, &unmaskedGlow })
        {
            overlay->setBounds (0, 0, Layout::windowWidth, Layout::windowHeight);
            overlay->setSignalActive (true);
            overlay->triggerPulse();
        }
        glow.setMask (mask);

        // Into the opening pulse, with the spot lit.
        for (int i = 0; i < 30; ++i)
            overlayTick (glow);
        for (int i = 0; i < 30; ++i)
            overlayTick (unmaskedGlow);
        paintDisplay();
    }

    static GlowSettings settingsWithoutTimer()
    {
        GlowSettings s;
        s.timerHz = 0;   // the benchmark drives the ticks itself
        return s;
    }

    void paintDisplay()
    {
        juce::Graphics g (displayImage);
        graph->paint (g);
    }

    void overlayTick (GlowOverlay& overlay)
    {
        overlay.timerCallback();
        juce::Graphics g (windowImage);
        overlay.paint (g);
    }

    /** The light drawn afresh with the framework's gradient fills over the whole window, masked
        the slow way with the prepared mask, then drawn. */
    void referenceOverlayTick()
    {
        unmaskedGlow.timerCallback();
        auto& render = scratchImage;
        render.clear (render.getBounds());
        {
            juce::Graphics g (render);
            for (const auto& gradient : unmaskedGlow.getFrameGradients())
            {
                g.setGradientFill (gradient);
                g.fillRect (render.getBounds().toFloat());
            }
        }

        const auto& keep = glow.getPreparedMask();
        for (int y = 0; y < render.getHeight(); ++y)
        {
            for (int x = 0; x < render.getWidth(); ++x)
            {
                const auto a = (int) keep.getPixelAt (x, y).getAlpha();
                if (a == 255)
                    continue;
                if (a == 0)
                {
                    render.setPixelAt (x, y, juce::Colours::transparentBlack);
                    continue;
                }
                const auto colour = render.getPixelAt (x, y);
                render.setPixelAt (x, y, colour.withAlpha ((juce::uint8) ((colour.getAlpha() * a) / 255)));
            }
        }

        juce::Graphics g (windowImage);
        g.setOpacity (1.0f);
        g.drawImageAt (render, 0, 0);
    }

    /** The measurement a paint would run if nothing were reused. */
    void measureAgain()
    {
        float gains[6] {}, freqs[6] {}, qs[6] {};
        bool shelves[6] {};
        for (int band = 1; band <= 6; ++band)
        {
            gains[band - 1] = ParameterAccess::read (processor.apvts, ParamIDs::bandGain (band));
            freqs[band - 1] = ParameterAccess::read (processor.apvts, ParamIDs::bandFreq (band));
            qs[band - 1] = processor.bandQ[(size_t) band].load();
        }
        referenceMeter.setParameters (gains, freqs, qs, shelves, false, 25.0f, 0.1f, false, 16000.0f, 0.1f);
        benchmark::DoNotOptimize (referenceMeter.getMagnitudeResponse (20.0f, 20000.0f));
    }

    /** Silent for a while: the opening pulse has faded and the spot has settled. */
    void fallSilent()
    {
        for (auto* overlay : { &glow, &unmaskedGlow })
        {
            overlay->setSignalActive (false);
            for (int i = 0; i < 300; ++i)
                overlayTick (*overlay);
        }
    }

    void moveBand (int tick)
    {
        const bool odd = (tick & 1) != 0;
        ParameterAccess::write (processor.apvts, ParamIDs::band3Freq, odd ? 420.0f : 400.0f);
        ParameterAccess::write (processor.apvts, ParamIDs::band3Gain, odd ? 3.5f : 3.0f);
    }

    QUORRELAudioProcessor processor;
    std::unique_ptr<EQGraphComponent> graph;
    EQResponseMeter referenceMeter;
    GlowOverlay glow { settingsWithoutTimer() };
    GlowOverlay unmaskedGlow { settingsWithoutTimer() };
    juce::Image displayImage { juce::Image::ARGB, Layout::display.w, Layout::display.h, true };
    juce::Image windowImage { juce::Image::ARGB, Layout::windowWidth, Layout::windowHeight, true };
    juce::Image scratchImage { juce::Image::ARGB, Layout::windowWidth, Layout::windowHeight, true };
};

/** The framework and a fresh editor's worth of state for one benchmark run. */
struct Session
{
    juce::ScopedJuceInitialiser_GUI gui;
    EditorTick tick;
};

/** Runs the kernel once per iteration and reports what share of the 33 ms tick it takes. */
template <typename Kernel>
void runAsTicks (benchmark::State& state, Kernel&& kernel)
{
    const auto start = juce::Time::getHighResolutionTicks();
    for (auto _ : state)
    {
        kernel();
        benchmark::ClobberMemory();
    }
    const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    state.counters["tickPercent"] = 100.0 * seconds / (double) state.iterations() / tickSeconds;
}

// Idle: nothing changes for the display, while the overlay breathes with the signal (every
// frame differs) or, silent, shows only its settled spot.
enum class Scene { idle, idleSilent, dragging };
enum class Form { ours, reference };

void runTick (benchmark::State& state, Scene scene, Form form)
{
    Session session;
    auto& t = session.tick;
    int tick = 0;
    if (scene == Scene::idleSilent)
        t.fallSilent();

    runAsTicks (state, [&]
    {
        if (scene == Scene::dragging)
            t.moveBand (++tick);

        t.paintDisplay();
        if (form == Form::reference && scene != Scene::dragging)
            t.measureAgain();

        if (form == Form::ours)
            t.overlayTick (t.glow);
        else
            t.referenceOverlayTick();
    });
}

void BM_EditorTickIdle (benchmark::State& state) { runTick (state, Scene::idle, Form::ours); }
void BM_EditorTickIdleReference (benchmark::State& state) { runTick (state, Scene::idle, Form::reference); }
void BM_EditorTickIdleSilent (benchmark::State& state) { runTick (state, Scene::idleSilent, Form::ours); }
void BM_EditorTickIdleSilentReference (benchmark::State& state) { runTick (state, Scene::idleSilent, Form::reference); }
void BM_EditorTickDragging (benchmark::State& state) { runTick (state, Scene::dragging, Form::ours); }
void BM_EditorTickDraggingReference (benchmark::State& state) { runTick (state, Scene::dragging, Form::reference); }

// The parts on their own, to see where a tick goes.
void BM_DisplayPaintIdle (benchmark::State& state)
{
    Session session;
    auto& t = session.tick;
    runAsTicks (state, [&] { t.paintDisplay(); });
}

void BM_DisplayPaintDragging (benchmark::State& state)
{
    Session session;
    auto& t = session.tick;
    int tick = 0;
    runAsTicks (state, [&] { t.moveBand (++tick); t.paintDisplay(); });
}

void BM_DisplayPaintMeasuringEveryTime (benchmark::State& state)
{
    Session session;
    auto& t = session.tick;
    runAsTicks (state, [&] { t.paintDisplay(); t.measureAgain(); });
}

void BM_OverlayTick (benchmark::State& state)
{
    Session session;
    auto& t = session.tick;
    runAsTicks (state, [&] { t.overlayTick (t.glow); });
}

void BM_OverlayTickReference (benchmark::State& state)
{
    Session session;
    auto& t = session.tick;
    runAsTicks (state, [&] { t.referenceOverlayTick(); });
}
} // namespace

BENCHMARK (BM_EditorTickIdle)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickIdleReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickIdleSilent)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickIdleSilentReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickDragging)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickDraggingReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplayPaintIdle)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplayPaintDragging)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplayPaintMeasuringEveryTime)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OverlayTick)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OverlayTickReference)->Unit (benchmark::kMillisecond);

QUORREL_BENCH_RATIO ("editor tick, idle / straightforward", "BM_EditorTickIdle", "BM_EditorTickIdleReference");
QUORREL_BENCH_RATIO ("editor tick, idle and silent / straightforward", "BM_EditorTickIdleSilent", "BM_EditorTickIdleSilentReference");
QUORREL_BENCH_RATIO ("editor tick, dragging / straightforward", "BM_EditorTickDragging", "BM_EditorTickDraggingReference");
QUORREL_BENCH_RATIO ("display paint, idle / measuring every time", "BM_DisplayPaintIdle", "BM_DisplayPaintMeasuringEveryTime");
QUORREL_BENCH_RATIO ("glow overlay tick / per-pixel mask", "BM_OverlayTick", "BM_OverlayTickReference");
