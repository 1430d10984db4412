#include "Ratio.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

#include "BinaryData.h"
#include "editor/EQGraphComponent.h"
#include "editor/GlowOverlay.h"
#include "editor/Layout.h"
#include "engine/EQResponseMeter.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "support/DrivenEditor.h"
#include "support/PointerEvent.h"
#include "support/TonePlayer.h"
#include "support/WindowFrame.h"

// The window's 33 ms tick on the message thread, whole: the editor's timer, the glow's timer,
// then the frame the window paints of every region that was invalidated (background, knobs,
// display, bubbles and glow, through the framework's component painting, clipped to that region).
// The reference is the straightforward form in the same run: every frame drawn whole, the
// background scaled from its picture each time.
//
// Below the whole frame, its parts on their own: the display's paint (with its curve measurement)
// and the glow's animation step and paint, each against its own straightforward form.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double tickSeconds = 0.033;

/** Prepared as a host leaves it, with two bands and the tone away from neutral. */
void prepareWithACurve (QUORRELAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
    ParameterAccess::write (processor.apvts, ParamIDs::band2Gain, 6.0f);
    ParameterAccess::write (processor.apvts, ParamIDs::band5Gain, -4.0f);
    ParameterAccess::write (processor.apvts, ParamIDs::tone, 0.7f);
}

struct DisplayAndGlow
{
    DisplayAndGlow()
    {
        prepareWithACurve (processor);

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
    DisplayAndGlow tick;
};

/** Runs `timed` once per iteration and reports what share of the 33 ms tick it takes. Work of
    another thread that belongs before each tick (`untimed`) is left out of every figure. */
void runAsTicks (benchmark::State& state, const std::function<void()>& timed, const std::function<void()>& untimed = {})
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        if (untimed)
        {
            state.PauseTiming();
            untimed();
            state.ResumeTiming();
        }
        const auto start = juce::Time::getHighResolutionTicks();
        timed();
        benchmark::ClobberMemory();
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    }
    state.counters["tickPercent"] = 100.0 * seconds / (double) state.iterations() / tickSeconds;
}

enum class Form { ours, reference };

//==============================================================================
/** A prepared processor and an open editor in a window of its own, at desktop scale 1. */
struct Window
{
    Window()
    {
        prepareWithACurve (processor);

        editor = std::make_unique<DrivenEditor> (processor);
        editor->setVisible (true);
        frame = std::make_unique<WindowFrame> (*editor, 1.0f);
        frame->paintInvalidated();
    }

    ~Window() { editor.reset(); }

    /** What the framework runs in one tick; the reference draws the whole window every time. */
    void tick (Form form)
    {
        editor->timerCallback();
        editor->glowOverlay->timerCallback();
        if (form == Form::reference)
            frame->invalidateAll();
        ranAfterInvalidation += frame->invalidated().isEmpty() ? 0 : 1;
        frame->paintInvalidated();
    }

    /** About what the audio thread plays in a tick. */
    void play (float level) { player.play (3, level); }

    /** Silent long enough for the opening pulse to fade, the spot to settle and the spectra to fall quiet. */
    void settleSilent()
    {
        for (int i = 0; i < 400; ++i)
        {
            play (0.0f);
            tick (Form::ours);
        }
    }

    void startDrag()
    {
        grabbed = editor->eqGraph.getHandlePosition (3);
        editor->eqGraph.mouseDown (pointerEvent (editor->eqGraph, grabbed, juce::ModifierKeys::leftButtonModifier, grabbed));
    }

    void dragStep (int step)
    {
        const auto to = grabbed + juce::Point<float> ((step & 1) != 0 ? 30.0f : 10.0f, (step & 2) != 0 ? -20.0f : -8.0f);
        editor->eqGraph.mouseDrag (pointerEvent (editor->eqGraph, to, juce::ModifierKeys::leftButtonModifier, grabbed));
    }

    void turnGainKnob (int step)
    {
        editor->gainSlider.setValue ((step & 1) != 0 ? 4.5 : -2.0, juce::sendNotificationSync);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    QUORRELAudioProcessor processor;
    std::unique_ptr<DrivenEditor> editor;
    std::unique_ptr<WindowFrame> frame;
    TonePlayer player { processor, sampleRate, 440.0 };
    juce::Point<float> grabbed;
    int ranAfterInvalidation = 0;
};

enum class Scene { idleSilent, idle, dragging, turningKnob };

void runWindowTick (benchmark::State& state, Scene scene, Form form)
{
    Window w;
    w.settleSilent();
    w.editor->scaleBackgroundAtEveryPaint = form == Form::reference;

    if (scene == Scene::dragging)
        w.startDrag();
    if (scene == Scene::turningKnob)
    {
        w.editor->eqGraph.mouseDown (pointerEvent (w.editor->eqGraph, w.editor->eqGraph.getHandlePosition (2),
                                                   juce::ModifierKeys::leftButtonModifier, w.editor->eqGraph.getHandlePosition (2)));
        w.editor->eqGraph.mouseUp (pointerEvent (w.editor->eqGraph, w.editor->eqGraph.getHandlePosition (2), {}, w.editor->eqGraph.getHandlePosition (2)));
        w.editor->engaged = { &w.editor->gainSlider };
    }
    w.ranAfterInvalidation = 0;

    // The audio thread's share is not the message thread's: playing is left out of the timing.
    const bool withSignal = scene == Scene::idle || scene == Scene::dragging;
    int step = 0;

    runAsTicks (
        state,
        [&]
        {
            ++step;
            if (scene == Scene::dragging)
                w.dragStep (step);
            if (scene == Scene::turningKnob)
                w.turnGainKnob (step);
            w.tick (form);
        },
        withSignal ? std::function<void()> ([&] { w.play (1.0f); }) : std::function<void()>());

    state.counters["invalidatedTicksPercent"] = 100.0 * w.ranAfterInvalidation / (double) state.iterations();
}

void BM_WindowTickIdleSilent (benchmark::State& state) { runWindowTick (state, Scene::idleSilent, Form::ours); }
void BM_WindowTickIdleSilentReference (benchmark::State& state) { runWindowTick (state, Scene::idleSilent, Form::reference); }
void BM_WindowTickIdle (benchmark::State& state) { runWindowTick (state, Scene::idle, Form::ours); }
void BM_WindowTickIdleReference (benchmark::State& state) { runWindowTick (state, Scene::idle, Form::reference); }
void BM_WindowTickDragging (benchmark::State& state) { runWindowTick (state, Scene::dragging, Form::ours); }
void BM_WindowTickDraggingReference (benchmark::State& state) { runWindowTick (state, Scene::dragging, Form::reference); }
void BM_WindowTickTurningKnob (benchmark::State& state) { runWindowTick (state, Scene::turningKnob, Form::ours); }
void BM_WindowTickTurningKnobReference (benchmark::State& state) { runWindowTick (state, Scene::turningKnob, Form::reference); }

//==============================================================================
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

BENCHMARK (BM_WindowTickIdleSilent)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickIdleSilentReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickIdle)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickIdleReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickDragging)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickDraggingReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickTurningKnob)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickTurningKnobReference)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplayPaintIdle)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplayPaintDragging)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplayPaintMeasuringEveryTime)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OverlayTick)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OverlayTickReference)->Unit (benchmark::kMillisecond);

QUORREL_BENCH_RATIO ("window tick, idle and silent / straightforward", "BM_WindowTickIdleSilent", "BM_WindowTickIdleSilentReference");
QUORREL_BENCH_RATIO ("window tick, idle with signal / straightforward", "BM_WindowTickIdle", "BM_WindowTickIdleReference");
QUORREL_BENCH_RATIO ("window tick, dragging with signal / straightforward", "BM_WindowTickDragging", "BM_WindowTickDraggingReference");
QUORREL_BENCH_RATIO ("window tick, turning a knob / straightforward", "BM_WindowTickTurningKnob", "BM_WindowTickTurningKnobReference");
QUORREL_BENCH_RATIO ("display paint, idle / measuring every time", "BM_DisplayPaintIdle", "BM_DisplayPaintMeasuringEveryTime");
QUORREL_BENCH_RATIO ("glow overlay tick / per-pixel mask", "BM_OverlayTick", "BM_OverlayTickReference");
