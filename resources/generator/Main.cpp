/*
 * Writes each window picture as a PNG into the directory named by the first argument, resolved
 * against the working directory. It exits with 2 when the argument is missing and with 1 at the
 * first picture that fails, leaving any pictures already written in place.
 */
#include "Canvas.h"
#include "Panel.h"
#include "Pictures.h"

// Draws every picture of the window into the directory given; the build embeds them.
int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    // Each entry holds a drawing function rather than an image, so a picture is rendered only just
    // before it is written.
    struct Picture { const char* name; std::function<juce::Image()> draw; };
    // Returns a drawing function bound to one tint, so each orb entry only has to state its
    // colour.
    const auto orb = [] (juce::uint32 argb) { return [argb] { return art::drawOrb (juce::Colour (argb)); }; };
    // The background flags are { extendedScale, cutSelected }: names with "extended" set the first
    // flag, and names with "dbOct" set the second.
    const Picture pictures[] {
        { "QUORREL_Ui_Change_BG_4.png", [] { return art::drawBackground ({ false, false }); } },
        { "QUORREL_Ui_Change_BG_5_extended.png", [] { return art::drawBackground ({ true, false }); } },
        { "QUORREL_Ui_Change_BG_4_dbOct.png", [] { return art::drawBackground ({ false, true }); } },
        { "QUORREL_Ui_Change_BG_5_extended_dbOct.png", [] { return art::drawBackground ({ true, true }); } },
        { "QUORREL_glow_mask.png", art::drawGlowMask },
        { "preset_closed_state_carat.png", art::drawClosedMenu },
        { "preset_open_state_selections_2.png", art::drawOpenMenu },
        { "new_knob_lines_3.png", art::drawKnobPointer },
        // Handles: orb_on_3 is the default (warm tan), orb_shelf the active one (light warm grey).
        { "orb_on_3.png", orb (0xffc49a6c) },
        { "orb_shelf.png", orb (0xffd8d2ca) },
        { "NEW_orb_pass_off_4.png", orb (0xff5b514a) },
        { "NEW_orb_band_1_bell.png", orb (0xff6e4a30) },
        { "NEW_orb_band_2.png", orb (0xff8c6242) },
        { "NEW_orb_band_3.png", orb (0xffa87c56) },
        { "NEW_orb_band_4.png", orb (0xffc39b70) },
        { "NEW_orb_band_5.png", orb (0xffd8bb94) },
        { "NEW_orb_band_6_bell.png", orb (0xffecdcc2) },
    };

    for (const auto& p : pictures)
        if (! art::writePng (p.draw(), dir.getChildFile (p.name)))
            return 1;
    return 0;
}
