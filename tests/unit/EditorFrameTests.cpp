#include "EditorTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include "support/TonePlayer.h"
#include "support/WindowFrame.h"

using namespace EditorTest;

// The window is kept from frame to frame and only what was invalidated is painted again, as the
// framework does. After every kind of change it must show exactly what drawing all of it afresh
// the straightforward way shows (every pixel painted, the background scaled while it is drawn):
// a change that was not invalidated, a child painted through a clip, or a copied background
// that differs from the scaled one all show up as differing bytes.
namespace
{
class WindowFrameFixture : public Fixture
{
protected:
    struct Step
    {
        const char* name;
        std::function<void()> change;
        int ticks = 1;
    };

    /** The editor's timer, the glow's timer, then the frame the window paints. */
    void tick()
    {
        editor->timerCallback();
        editor->glowOverlay->timerCallback();
        frame->paintInvalidated();
    }

    void expectAsDrawnAfresh (const juce::String& when)
    {
        editor->scaleBackgroundAtEveryPaint = true;
        const auto expected = frame->paintWhole();
        editor->scaleBackgroundAtEveryPaint = false;

        const auto& shown = frame->image();
        const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData s (shown, juce::Image::BitmapData::readOnly);
        ASSERT_EQ (e.width, s.width);
        ASSERT_EQ (e.height, s.height);

        int differing = 0;
        juce::Point<int> first;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                if (std::memcmp (e.getPixelPointer (x, y), s.getPixelPointer (x, y), (size_t) e.pixelStride) != 0)
                    if (differing++ == 0)
                        first = { x, y };

        EXPECT_EQ (differing, 0) << when << ": first at " << first.x << ", " << first.y;
    }

    /** Part of the window uncovered on the desktop and painted before the next tick. Right after
        a change, only that part shows the new picture: it must not pass for the whole. */
    void uncover (juce::Rectangle<int> area)
    {
        frame->expose (area);
        frame->paintInvalidated();
    }

    static juce::Rectangle<int> leftHalfOf (const Layout::Box& box) { return { box.x, box.y, box.w / 2, box.h }; }

    void pointer (void (juce::Component::*handler) (const juce::MouseEvent&), juce::Point<float> at, juce::Point<float> pressedAt = {})
    {
        const auto mods = handler == &juce::Component::mouseMove || handler == &juce::Component::mouseUp
                              ? juce::ModifierKeys() : juce::ModifierKeys::leftButtonModifier;
        (editor->eqGraph.*handler) (pointerEvent (editor->eqGraph, at, mods, pressedAt));
    }

    std::unique_ptr<WindowFrame> frame;
    TonePlayer player { processor, sampleRate, 700.0 };
};

class WindowPictures : public WindowFrameFixture, public ::testing::WithParamInterface<float>
{
};

TEST_P (WindowPictures, EveryFrameIsWhatDrawingItAllAfreshGives)
{
    frame = std::make_unique<WindowFrame> (*editor, GetParam());
    frame->paintInvalidated();

    auto& graph = editor->eqGraph;
    const auto band3 = graph.getHandlePosition (3);
    const auto dragged = band3 + juce::Point<float> (40.0f, -35.0f);

    std::vector<Step> steps {
        { "opening pulse", [] {}, 6 },
        { "hover the gain knob", [&] { editor->engaged = { &editor->gainSlider }; }, 2 },
        { "leave the knob", [&] { editor->engaged.clear(); } },
        { "hover a handle", [&] { pointer (&juce::Component::mouseMove, band3); } },
        { "leave the handle", [&] { graph.mouseExit (pointerEvent (graph, {}, {}, {})); } },
        { "press a band", [&] { pointer (&juce::Component::mouseDown, band3, band3); } },
        { "drag it", [&] { pointer (&juce::Component::mouseDrag, band3 + juce::Point<float> (20.0f, -10.0f), band3); } },
        { "drag on", [&] { pointer (&juce::Component::mouseDrag, dragged, band3); }, 2 },
        { "release it", [&] { pointer (&juce::Component::mouseUp, dragged, band3); } },
        { "select the low cut", [&] { click (graph, graph.getHandlePosition (0)); }, 2 },
        { "the cut deselected elsewhere", [&] { processor.selectedBand.store (-1); } },
        // The Q caption's area is uncovered while a cut is selected for a moment between frames.
        { "a cut selected for a moment", [&] {
              processor.selectedBand.store (7);
              frame->expose ({ Layout::qKnob.x, Layout::qKnob.y, Layout::qKnob.w, Layout::qKnob.h + 20 });
              frame->paintInvalidated();
              processor.selectedBand.store (-1);
          } },
        { "select the low cut again", [&] { click (graph, graph.getHandlePosition (0)); } },
        { "select band 2", [&] { click (graph, graph.getHandlePosition (2)); } },
        { "turn the gain knob", [&] { editor->engaged = { &editor->gainSlider }; turn (editor->gainSlider, 7.5); } },
        { "turn it on", [&] { turn (editor->gainSlider, -4.0); } },
        { "the host moves the gain knob, its left half uncovered", [&] {
              set (ParamIDs::gainGlobal, -9.0f);
              uncover (leftHalfOf (Layout::gainKnob));
          }, 2 },
        { "turn the tone knob", [&] { editor->engaged = { &editor->toneSlider }; turn (editor->toneSlider, 0.8); }, 2 },
        { "a program", [&] { editor->engaged.clear(); processor.setCurrentProgram (2); }, 2 },
        { "another program", [&] { processor.setCurrentProgram (4); } },
        { "scale to 30 dB", [&] { set (ParamIDs::band4Gain, 24.0f); }, 2 },
        { "scale back to 18 dB", [&] { set (ParamIDs::band4Gain, 0.0f); } },
        { "the host raises band 4, the display's left half uncovered", [&] {
              set (ParamIDs::band4Gain, 12.0f);
              uncover (leftHalfOf (Layout::display));
          }, 6 },
    };
    for (int i = 0; i < 14; ++i)
        steps.push_back ({ "signal: the glow breathes, the spectra move", [&] { player.play (3, 1.0f); } });
    steps.push_back ({ "the spot jumps, the window's lower half uncovered", [&] {
                          editor->glowOverlay->setSpotPosition (0.2f, 0.8f);
                          uncover ({ 0, Layout::windowHeight / 2, Layout::windowWidth, Layout::windowHeight / 2 });
                      }, 2 });
    steps.push_back ({ "pointer moves the spot", [&] { editor->glowOverlay->setSpotPosition (0.9f, 0.1f); } });
    for (int i = 0; i < 30; ++i)
        steps.push_back ({ "silence: the glow fades", [&] { player.play (3, 0.0f); } });
    steps.push_back ({ "the spot settles", [] {}, 150 });
    // Settled: the window paints an uncovered corner while the spot is away; it is back by the
    // next tick, so only that corner saw the other frame.
    steps.push_back ({ "a corner uncovered meanwhile", [&] {
                          editor->glowOverlay->setSpotPosition (0.1f, 0.1f);
                          frame->expose ({ 0, 0, 60, 60 });
                          frame->paintInvalidated();
                      } });

    for (const auto& step : steps)
    {
        step.change();
        for (int t = 1; t <= step.ticks; ++t)
        {
            tick();
            expectAsDrawnAfresh (juce::String (step.name) + ", tick " + juce::String (t));
            if (HasFailure())
                return;
        }
    }
}

// The window moved to screens of another scale and back: the background is scaled again for
// each, not stretched from the copy made for the last.
using WindowOnScreens = WindowFrameFixture;

TEST_F (WindowOnScreens, BackgroundIsScaledAgainForEachDesktopScale)
{
    for (const float scale : { 1.0f, 2.0f, 1.0f })
    {
        frame.reset();
        frame = std::make_unique<WindowFrame> (*editor, scale);
        frame->paintInvalidated();
        expectAsDrawnAfresh ("on a screen of scale " + juce::String (scale));
    }
}

std::string scaleName (const ::testing::TestParamInfo<float>& scale) { return "scale" + std::to_string ((int) scale.param); }

INSTANTIATE_TEST_SUITE_P (DesktopScales, WindowPictures, ::testing::Values (1.0f, 2.0f), scaleName);
} // namespace
