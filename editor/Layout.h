#pragma once

// Where everything in the window sits. The editor places its controls from these values and the
// artwork generator draws the panel (knob domes, display well, lettering, caret, logo) from the
// same ones, so the pictures always line up with the live controls. Header-only and plain, so
// the generator can use it without the rest of the editor.
namespace Layout
{
struct Box
{
    int x, y, w, h;
    constexpr int centreX() const { return x + w / 2; }
    constexpr int centreY() const { return y + h / 2; }
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
};

// The window's fill and the warm dark grey ink shared by the panel, the knobs and the display (ARGB).
inline constexpr unsigned int fillColourArgb = 0xfff0ebe5;
inline constexpr unsigned int inkColourArgb = 0xff696865;

inline constexpr int windowWidth = 694;
inline constexpr int windowHeight = 606;
inline constexpr int fallbackWindowHeight = 607;   // without a valid background picture

// The backgrounds are drawn at half size: 1388 x 1213 pixels.
inline constexpr int artworkScale = 2;
inline constexpr int backgroundWidth = 1388;
inline constexpr int backgroundHeight = 1213;

inline constexpr Box gainKnob { 155, 178, 90, 90 };
inline constexpr Box freqKnob { 251, 178, 90, 90 };
inline constexpr Box qKnob { 347, 178, 90, 90 };
inline constexpr Box toneKnob { 443, 178, 90, 90 };
inline constexpr Box knobs[] { gainKnob, freqKnob, qKnob, toneKnob };

inline constexpr Box display { 108, 288, 485, 217 };
inline constexpr int plotMargin = 10;   // the display's plot area is inset by this on every side

// Program menu: placed at (W - 166, 4, 181, 201); its closed click area and open picture area
// are in the menu's own coordinates.
inline constexpr int presetMenuRightInset = 166;
inline constexpr int presetMenuY = 4;
inline constexpr int presetMenuWidth = 181;
inline constexpr int presetMenuHeight = 201;
inline constexpr Box presetMenuClosedArea { 76, 3, 87, 88 };
inline constexpr Box presetMenuOpenArea { 0, 0, 181, 201 };
inline constexpr Box presetMenuBounds (int windowW) { return { windowW - presetMenuRightInset, presetMenuY, presetMenuWidth, presetMenuHeight }; }

// The open program list, as offsets from the top-left of the open area. Its five rows are one
// geometry for the click, the highlight and the picture's labels, so the row under the pointer
// is the row lit and the row chosen. The highlights reach a little wider than the clickable rows.
inline constexpr int presetRows = 5;
inline constexpr float presetRowHeight = 31.5f;
inline constexpr float presetListWidth = 112.5f;
inline constexpr float presetListHeight = (float) presetRows * presetRowHeight;
inline constexpr float presetHighlightWidth = 116.5f;
inline constexpr float presetListLeft (int openAreaW) { return ((float) openAreaW - presetListWidth) * 0.5f - 4.5f + 1.0f; }
inline constexpr float presetHighlightLeft (int openAreaW) { return ((float) openAreaW - presetHighlightWidth) * 0.5f - 5.0f + 2.0f; }
inline constexpr float presetRowTop (int openAreaH, int row) { return ((float) openAreaH - presetListHeight) * 0.5f - 18.0f + (float) row * presetRowHeight; }

// Logo hotspot: 33 x 85, centred, 5 % of the height from the top.
inline constexpr int logoWidth = 33;
inline constexpr int logoHeight = 85;
inline constexpr Box logoBounds (int windowW, int windowH) { return { (windowW - logoWidth) / 2, (int) ((float) windowH * 0.05f), logoWidth, logoHeight }; }

// Value bubbles sit this far above their knob.
inline constexpr int bubbleHeight = 33;
inline constexpr int bubbleOffsetAboveKnob = 40;

// Glow mask: the panel's silhouette, centred in the window.
inline constexpr int glowMaskWidth = 609;
inline constexpr int glowMaskHeight = 539;

// The panel of the backgrounds is the mask's silhouette, centred in the window like the mask.
inline constexpr Box panel { (windowWidth - glowMaskWidth) / 2, (windowHeight - glowMaskHeight) / 2, glowMaskWidth, glowMaskHeight };
inline constexpr int panelCornerRadius = 40;

// Artwork details that only the pictures use (window coordinates).
inline constexpr int knobDomeRadius = 31;
inline constexpr int knobCaptionCentreY = 273;
inline constexpr int frequencyLabelCentreY = 518;
inline constexpr int gainLabelRight = display.x - 8;
inline constexpr int logoMarkCentreY = 59;
inline constexpr int logoLetteringCentreY = 100;

// The caret button of the program menu sits in the panel's top-right corner, inside the menu's
// closed click area.
inline constexpr int caretCentreX = 624;
inline constexpr int caretCentreY = 61;
inline constexpr int caretRadius = 14;
static_assert (caretCentreX - caretRadius > windowWidth - presetMenuRightInset + presetMenuClosedArea.x
               && caretCentreX + caretRadius < windowWidth - presetMenuRightInset + presetMenuClosedArea.right()
               && caretCentreY - caretRadius > presetMenuY + presetMenuClosedArea.y
               && caretCentreY + caretRadius < presetMenuY + presetMenuClosedArea.bottom(),
               "the caret button must lie under the menu's closed click area");

// Frequencies lettered under the display, and the gain scale at its left edge.
inline constexpr float frequencyLabelsHz[] { 30.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 18000.0f };
inline constexpr float normalGainRangeDb = 18.0f;
inline constexpr float extendedGainRangeDb = 30.0f;
} // namespace Layout
