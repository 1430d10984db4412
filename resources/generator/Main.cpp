#include <juce_graphics/juce_graphics.h>

// Placeholder pictures of the right sizes until the real artwork is drawn.
int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    struct Picture { const char* name; int w, h; };
    const Picture pictures[] {
        { "QUORREL_Ui_Change_BG_4.png", 1388, 1213 }, { "QUORREL_Ui_Change_BG_5_extended.png", 1388, 1213 },
        { "QUORREL_Ui_Change_BG_4_dbOct.png", 1388, 1213 }, { "QUORREL_Ui_Change_BG_5_extended_dbOct.png", 1388, 1213 },
        { "QUORREL_glow_mask.png", 609, 539 }, { "preset_closed_state_carat.png", 115, 118 },
        { "preset_open_state_selections_2.png", 242, 310 }, { "new_knob_lines_3.png", 111, 111 },
        { "orb_on_3.png", 71, 64 }, { "orb_shelf.png", 71, 64 }, { "NEW_orb_pass_off_4.png", 71, 64 },
        { "NEW_orb_band_1_bell.png", 71, 64 }, { "NEW_orb_band_2.png", 71, 64 }, { "NEW_orb_band_3.png", 71, 64 },
        { "NEW_orb_band_4.png", 71, 64 }, { "NEW_orb_band_5.png", 71, 64 }, { "NEW_orb_band_6_bell.png", 71, 64 },
    };

    for (const auto& p : pictures)
    {
        juce::Image image (juce::Image::ARGB, p.w, p.h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xfff0ebe5));
        auto file = dir.getChildFile (p.name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return 1;
    }
    return 0;
}
