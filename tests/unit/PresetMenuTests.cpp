#include "EditorTestSupport.h"

#include <vector>
#include "support/GestureRecorder.h"
#include "support/ShellListener.h"

using namespace EditorTest;

namespace
{
// The menu inside a 694 x 606 window: closed at (528, 4, 181, 201), its click area at (76, 3, 87, 88).
class PresetMenu : public Fixture
{
protected:
    PresetMenuComponent& menu() { return editor->presetMenu; }

    void press (juce::Point<int> position)
    {
        menu().mouseDown (pointerEvent (menu(), position.toFloat(), juce::ModifierKeys::leftButtonModifier, position.toFloat()));
    }

    void hover (juce::Point<int> position) { menu().mouseMove (pointerEvent (menu(), position.toFloat())); }

    void open()
    {
        press ({ 100, 40 });   // the caret, in the closed menu's own coordinates
        ASSERT_TRUE (menu().getIsOpen());
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, menu().getWidth(), menu().getHeight(), true);
        juce::Graphics g (image);
        menu().paint (g);
        return image;
    }
};

const juce::Rectangle<int> closedBounds { 528, 4, 181, 201 };

// Runs of pixel rows of the rendered open list that are marked somewhere across its columns
// (x 559 to 671); runs parted by at most minimumGap unmarked rows count as one.
struct RowSpan
{
    int top, bottom;   // inclusive
    double centre() const { return (top + bottom + 1) * 0.5; }
};

template <typename Marked>
std::vector<RowSpan> rowSpans (const juce::Image& image, int minimumGap, Marked marked)
{
    std::vector<RowSpan> spans;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool any = false;
        for (int x = 559; x < 672 && ! any; ++x)
            any = marked (x, y);

        if (! any)
            continue;
        if (spans.empty() || y - spans.back().bottom - 1 > minimumGap)
            spans.push_back ({ y, y });
        spans.back().bottom = y;
    }
    return spans;
}

// The white label lettering, one span per label from the top.
std::vector<RowSpan> labelSpans (const juce::Image& image)
{
    return rowSpans (image, 3, [&] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return c.getAlpha() >= 200 && c.getBrightness() >= 0.85f && c.getSaturation() <= 0.1f;
    });
}
} // namespace

TEST_F (PresetMenu, ClosedItCatchesClicksOnlyOnTheCaretArea)
{
    const struct
    {
        int x, y;
        bool hit;
    } cases[] {
        { 76, 3, true }, { 162, 90, true }, { 75, 3, false }, { 76, 2, false },
        { 163, 50, false }, { 100, 91, false }, { 10, 150, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        EXPECT_EQ (menu().hitTest (c.x, c.y), c.hit);
    }

    // Beside the caret a press changes nothing, even when delivered.
    press ({ 10, 150 });
    EXPECT_FALSE (menu().getIsOpen());
    EXPECT_EQ (menu().getBounds(), closedBounds);
}

TEST_F (PresetMenu, OpeningCoversTheWindowWithTheListAtItsShippedPlace)
{
    open();

    EXPECT_EQ (menu().getBounds(), juce::Rectangle<int> (0, 0, 694, 606));
    EXPECT_EQ (menu().savedBounds, closedBounds);
    EXPECT_EQ (menu().getHoverRow(), -1);
    EXPECT_TRUE (menu().hitTest (1, 1));
    EXPECT_TRUE (menu().hitTest (693, 605));

    EXPECT_EQ (menu().getListRectangle(), juce::Rectangle<float> (558.75f, 7.75f, 112.5f, 157.5f));
    EXPECT_EQ (menu().getOpenPictureRectangle(), juce::Rectangle<float> (530.0f, 4.0f, 181.0f, 201.0f));

    // Highlights cover the click rows, a little wider than the clickable list.
    const float rowTops[] { 7.75f, 39.25f, 70.75f, 102.25f, 133.75f };
    for (int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (menu().getHighlightRectangle (row), juce::Rectangle<float> (557.25f, rowTops[row], 116.5f, 31.5f));
    }
}

TEST_F (PresetMenu, AClickOnARowChoosesItsProgramAndAnyClickCloses)
{
    const struct
    {
        int x, y;
        int program;   // -1: the list only closes
    } cases[] {
        { 600, 7, -1 }, { 600, 8, 1 }, { 600, 39, 1 }, { 600, 40, 2 }, { 600, 80, 3 }, { 600, 110, 4 },
        { 600, 165, 5 }, { 600, 166, -1 }, { 558, 100, -1 }, { 559, 100, 3 }, { 671, 100, 3 }, { 672, 100, -1 },
        { 680, 30, -1 },   // the closed caret area right of the list
        { 200, 300, -1 },  // over the display
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        processor.setCurrentProgram (0);
        open();

        press ({ c.x, c.y });

        EXPECT_EQ (processor.getCurrentProgram(), c.program < 0 ? 0 : c.program);
        EXPECT_FALSE (menu().getIsOpen());
        EXPECT_EQ (menu().getBounds(), closedBounds);
        EXPECT_EQ (menu().getHoverRow(), -1);
    }
}

// A pick is the user's own edit: the host must be able to record each write, and its program
// selector must learn the pick once, after the writes, with the program already reading back as
// picked. The writes are those of a host's own change to that program, made once.
TEST_F (PresetMenu, APickIsOneGesturePerWriteThenOneProgramChange)
{
    const int rowMiddles[] { 20, 50, 80, 115, 150 };

    for (int row = 0; row < 5; ++row)
    {
        const int program = row + 1;
        SCOPED_TRACE (program);

        processor.setCurrentProgram (0);
        std::vector<juce::String> hostWrites;
        {
            const ShellListener host (processor);
            processor.setCurrentProgram (program);
            hostWrites = host.writes();
        }

        processor.setCurrentProgram (0);
        open();
        const GestureRecorder gestures (processor);
        const ShellListener shell (processor);
        press ({ 600, rowMiddles[row] });

        EXPECT_TRUE (gestures.nested.empty());
        EXPECT_TRUE (gestures.unmatchedEnds.empty());
        EXPECT_TRUE (gestures.stillOpen().empty());
        EXPECT_TRUE (gestures.writesOutside.empty()) << gestures.writesOutside.size() << " written outside a gesture, "
                                                     << gestures.writesOutside.front();

        const auto announced = "changed program " + juce::String (program);
        ASSERT_FALSE (shell.sequence.empty());
        EXPECT_EQ (shell.updates(), std::vector<juce::String> { announced });
        EXPECT_EQ (shell.sequence.back(), announced);

        const auto& steps = shell.sequence;
        ASSERT_EQ ((steps.size() - 1) % 3, 0u);

        for (size_t i = 0; i + 1 < steps.size(); i += 3)
        {
            const auto id = steps[i + 1].fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf (" ", false, false);
            EXPECT_TRUE (id.isNotEmpty()) << steps[i + 1];
            EXPECT_EQ (steps[i], "+" + id);
            EXPECT_EQ (steps[i + 2], "-" + id);
        }

        EXPECT_EQ (shell.writes(), hostWrites);
        EXPECT_EQ (processor.getCurrentProgram(), program);
    }
}

TEST_F (PresetMenu, HoverFindsRowsWithTheClickGeometry)
{
    hover ({ 600, 50 });
    EXPECT_EQ (menu().getHoverRow(), -1);   // closed: nothing changes

    open();
    const struct
    {
        int x, y, row;
    } cases[] {
        { 600, 7, -1 }, { 600, 8, 0 }, { 600, 39, 0 }, { 600, 40, 1 }, { 600, 165, 4 },
        { 600, 166, -1 }, { 558, 60, -1 }, { 559, 60, 1 }, { 671, 140, 4 }, { 672, 140, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        hover ({ c.x, c.y });
        EXPECT_EQ (menu().getHoverRow(), c.row);
    }
}

// What the user sees under the pointer, what is lit and what a click takes must be one row for
// every height over the list and its margins, read back from the rendered menu.
TEST_F (PresetMenu, HighlightLabelAndClickAgreeAtEveryHeight)
{
    open();
    const auto plain = render();
    const auto labels = labelSpans (plain);
    ASSERT_EQ (labels.size(), 5u);

    for (int y = 0; y < 200; ++y)
    {
        SCOPED_TRACE ("y " + juce::String (y));
        processor.setCurrentProgram (0);
        hover ({ 615, y });
        const auto lit = render();
        const auto litRows = rowSpans (lit, 0, [&] (int x, int py) { return lit.getPixelAt (x, py) != plain.getPixelAt (x, py); });
        press ({ 615, y });
        const int picked = processor.getCurrentProgram() - 1;   // -1: the click only closed the list
        open();

        if (picked < 0)
        {
            EXPECT_TRUE (litRows.empty());
            continue;
        }

        ASSERT_EQ (litRows.size(), 1u);
        const auto band = litRows.front();
        EXPECT_LE (band.top, y);
        EXPECT_GE (band.bottom, y);

        // The lit band holds one whole label, in its middle, and it is the one the click chose.
        std::vector<int> inside;
        for (int row = 0; row < (int) labels.size(); ++row)
            if (labels[(size_t) row].top >= band.top && labels[(size_t) row].bottom <= band.bottom)
                inside.push_back (row);

        ASSERT_EQ (inside.size(), 1u);
        EXPECT_EQ (inside.front(), picked);
        EXPECT_NEAR (labels[(size_t) inside.front()].centre(), band.centre(), 2.0);
    }
}

TEST_F (PresetMenu, HighlightFillsItsOwnRectangleWithRoundedOuterCorners)
{
    open();
    const auto plain = render();
    const float clickRowTops[] { 7.75f, 39.25f, 70.75f, 102.25f, 133.75f };

    for (int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE (row);
        hover ({ 600, (int) clickRowTops[row] + 15 });
        ASSERT_EQ (menu().getHoverRow(), row);
        const auto lit = render();
        const auto area = menu().getHighlightRectangle (row);
        auto changed = [&] (float x, float y) { return plain.getPixelAt ((int) x, (int) y) != lit.getPixelAt ((int) x, (int) y); };

        EXPECT_TRUE (changed (area.getCentreX(), area.getCentreY()));
        EXPECT_FALSE (changed (area.getCentreX(), area.getY() - 2.0f));
        EXPECT_FALSE (changed (area.getCentreX(), area.getBottom() + 1.0f));
        EXPECT_FALSE (changed (area.getX() - 2.0f, area.getCentreY()));
        EXPECT_FALSE (changed (area.getRight() + 1.0f, area.getCentreY()));

        // The pixel just inside each corner lies wholly outside a rounded corner's 8 px arc.
        const bool topRounded = row == 0;
        const bool bottomRounded = row == 4;
        const float left = area.getX() + 1.0f, right = area.getRight() - 1.5f;
        const float top = area.getY() + 1.0f, bottom = area.getBottom() - 1.5f;
        EXPECT_EQ (changed (left, top), ! topRounded);
        EXPECT_EQ (changed (right, top), ! topRounded);
        EXPECT_EQ (changed (left, bottom), ! bottomRounded);
        EXPECT_EQ (changed (right, bottom), ! bottomRounded);
    }

    // The list picture is drawn where it belongs: something opaque inside it, nothing left of it.
    const auto picture = menu().getOpenPictureRectangle().toNearestInt();
    EXPECT_GT (plain.getPixelAt (picture.getCentreX(), picture.getCentreY()).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (picture.getX() - 5, picture.getCentreY()).getAlpha(), 0);
}

TEST_F (PresetMenu, ClosedItDrawsTheCaretPictureOnlyWhenAsked)
{
    auto anyVisible = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };

    const auto caret = menu().closedArea;
    EXPECT_FALSE (anyVisible (render(), menu().getLocalBounds()));

    menu().showClosedImage = true;
    const auto withCaret = render();
    EXPECT_TRUE (anyVisible (withCaret, caret));
    EXPECT_FALSE (anyVisible (withCaret, { 0, 0, caret.getX(), menu().getHeight() }));
    EXPECT_FALSE (anyVisible (withCaret, { 0, caret.getBottom(), menu().getWidth(), menu().getHeight() - caret.getBottom() }));
}

TEST_F (PresetMenu, OpeningWithoutAParentLeavesTheBoundsAlone)
{
    PresetMenuComponent loose (processor);
    loose.setBounds (10, 20, 30, 40);

    loose.setOpen (true);
    EXPECT_EQ (loose.getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    loose.setOpen (false);
    EXPECT_EQ (loose.getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
}

TEST_F (PresetMenu, LogoLinkStaysClickableAboveTheOpenList)
{
    open();
    const auto logoCentre = editor->logoLink.getBounds().getCentre();

    EXPECT_EQ (editor->getComponentAt (logoCentre), &editor->logoLink);
    EXPECT_EQ (editor->getComponentAt (editor->gainSlider.getBounds().getCentre()), &menu());
    EXPECT_EQ (editor->getComponentAt (editor->eqGraph.getBounds().getCentre()), &menu());

    auto& launcher = LogoLinkComponent::browserLauncher();
    const auto shipped = launcher;
    juce::StringArray opened;
    launcher = [&] (const juce::URL& address) { opened.add (address.toString (false)); };

    const auto local = editor->logoLink.getLocalPoint (editor.get(), logoCentre).toFloat();
    editor->logoLink.mouseDown (pointerEvent (editor->logoLink, local, juce::ModifierKeys::leftButtonModifier, local));
    launcher = shipped;

    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].endsWith ("/all-plugins"));
    EXPECT_TRUE (menu().getIsOpen());
}

// A host that saves at every gesture end (to build its undo list) saves from inside the pick's
// own edit, on the thread that makes it. Such a save must not wait for that edit to end, which it
// cannot while the save runs: it reads what the pick has written so far.
TEST_F (PresetMenu, ASaveMadeInsideThePickReadsAtOnce)
{
    struct SavingHost : juce::AudioProcessorListener
    {
        explicit SavingHost (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~SavingHost() override { processor.removeListener (this); }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            saves.push_back (state);
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        std::vector<juce::MemoryBlock> saves;
    };

    processor.setCurrentProgram (0);
    open();
    const SavingHost host (processor);
    const auto waitsBefore = processor.editSequence.waitCount();
    press ({ 600, 20 });   // "high"

    EXPECT_GT (host.saves.size(), 10u);
    EXPECT_EQ (processor.editSequence.waitCount(), waitsBefore);

    // The last save, made inside the pick after its last write, holds the whole program.
    QUORRELAudioProcessor restored, reference;
    const auto& last = host.saves.back();
    restored.setStateInformation (last.getData(), (int) last.getSize());
    reference.setCurrentProgram (1);
    for (auto* parameter : reference.getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
        EXPECT_EQ (ParameterAccess::read (restored.apvts, id), ParameterAccess::read (reference.apvts, id)) << id;
    }
}
