#!/usr/bin/env bash
# The standalone in a real X window: the editor is drawn at 694 x 606 with its panel, a real
# pointer drag on band 3's handle moves it, hovering a knob shows its value bubble, and after a
# drag of the low cut the Freq knob's bubble names the frequency the cut was dragged to.
#   bash editor_drag.sh <standalone-exe> <output-dir> <bubble-renderer>
# The bubble renderer (QuorrelBubbleRender) draws the Freq bubble for given frequencies, which is
# how the bubble on the screen is read.
# Starts its own X server and audio device (an ALSA null device in a private HOME, so the
# processor is prepared), keeps its screenshots in <output-dir>, and ends everything it started.
set -euo pipefail
source "$(dirname "$0")/support/private_x.sh"

app=$1
out=$2
render=$3
mkdir -p "$out"

# ImageMagick's convert, whatever else may be called that on the PATH.
magick=/usr/bin/convert
# The panel picture the editor draws, as the build made it.
panel_picture=$(cd "$out/.." && pwd)/artwork/QUORREL_Ui_Change_BG_4.png

editor_w=694
editor_h=606

work=$(mktemp -d)
pids=()
cleanup()
{
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "editor_drag: FAILED: $*" >&2
    [ -f "$work/app.log" ] && tail -n 20 "$work/app.log" >&2
    exit 1
}

[ -x "$app" ] || fail "no standalone at $app"
[ -x "$render" ] || fail "no bubble renderer at $render"
[ -f "$panel_picture" ] || fail "no panel picture at $panel_picture"

start_private_x "$work/xvfb.log" || fail "Xvfb did not start"

# A private home: no settings from earlier runs, and a null audio device that the standalone opens.
mkdir -p "$work/home"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$work/home/.asoundrc"
HOME="$work/home" "$app" > "$work/app.log" 2>&1 &
pids+=($!)

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorrel$' | head -n 1) || true
[ -n "$window" ] || fail "no window titled Quorrel"
eval "$(xdotool getwindowgeometry --shell "$window")"   # X, Y, WIDTH, HEIGHT
[ "$WIDTH" -ge $editor_w ] && [ "$HEIGHT" -ge $editor_h ] || fail "window ${WIDTH}x${HEIGHT} cannot hold the editor"

# Let the opening glow pulse die away and the device run before looking.
sleep 3

shoot() # name: the window's pixels, as PNG for people and PPM for the checks below
{
    import -window root "$work/root.png"
    "$magick" "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/$1.png"
    "$magick" "$work/$1.png" "$work/$1.ppm"
}

shoot before
"$magick" "$panel_picture" -resize "${editor_w}x${editor_h}!" "$work/panel.ppm"

cat > "$work/check.py" << 'EOF'
import math, sys

def load(path):
    data = open(path, 'rb').read()
    fields, i = [], 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b'#':
            i = data.index(b'\n', i)
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[i + 1:]

def pixel(image, x, y):
    width, _, data = image
    k = 3 * (y * width + x)
    return data[k], data[k + 1], data[k + 2]

def luminance(rgb):
    return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]

def distance(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) / 3.0

EDITOR_W, EDITOR_H = 694, 606
DISPLAY_X, DISPLAY_Y = 108, 288

def band3_handle():
    # The display's plot is inset 10 px in its 485 x 217 area; band 3 stands at 381 Hz and 0 dB,
    # its handle 4 px right of its frequency.
    x = DISPLAY_X + 10 + 465 * math.log(381 / 20) / math.log(1000) + 4
    y = DISPLAY_Y + 10 + 197 * 0.5
    return int(x), int(y)

def low_cut_handle():
    # At 25 Hz, 6 px right of its frequency, on the 0 dB line.
    x = DISPLAY_X + 10 + 465 * math.log(25 / 20) / math.log(1000) + 6
    y = DISPLAY_Y + 10 + 197 * 0.5
    return int(round(x)), int(y)

def dragged_cut_hz(display_x):
    # The frequency under the pointer, held inside the low cut's 20 to 500 Hz on its 1 Hz steps.
    x = min(max(display_x, 20.5), 465 + 10 - 15)
    return min(max(round(20 * 1000 ** ((x - 10) / 465)), 20), 500)

def text_mask(image, left, top, width, height):
    # The bubble's white lettering, apart from its dark ground and whatever shows through it.
    return [luminance(pixel(image, left + x, top + y)) > 175 for y in range(height) for x in range(width)]

def locate(shot, panel):
    # The editor's origin in the window: where the panel picture fits best. The standalone may
    # put a title and a notification bar above the editor and a border round it.
    width, height, _ = shot
    samples = [(x, y) for y in range(3, EDITOR_H - 3, 11) for x in range(3, EDITOR_W - 3, 13)
               if not (DISPLAY_X <= x < DISPLAY_X + 485 and DISPLAY_Y <= y < DISPLAY_Y + 217)]
    best = None
    for oy in range(0, height - EDITOR_H + 1):
        for ox in range(0, width - EDITOR_W + 1):
            score = sum(distance(pixel(shot, ox + x, oy + y), pixel(panel, x, y)) for x, y in samples) / len(samples)
            if best is None or score < best[0]:
                best = (score, ox, oy)
    return best

def patch_change(a, b, cx, cy, r):
    points = [(x, y) for y in range(cy - r, cy + r + 1) for x in range(cx - r, cx + r + 1)]
    return sum(distance(pixel(a, x, y), pixel(b, x, y)) for x, y in points) / len(points)

mode = sys.argv[1]
if mode == 'locate':
    shot, panel = load(sys.argv[2]), load(sys.argv[3])
    score, ox, oy = locate(shot, panel)
    # Mostly the panel picture, with the live knobs, glow and menu caret on it.
    if score > 12:
        sys.exit('the window does not show the panel (best mean difference %.1f at %d,%d)' % (score, ox, oy))
    dome = pixel(shot, ox + 188, oy + 238)    # lower left of the Gain knob's dome
    well = pixel(shot, ox + 350, oy + 480)    # inside the display's well, below the curve
    if luminance(dome) < 170 or luminance(dome) - luminance(well) < 25:
        sys.exit('knob dome %s and display well %s do not look drawn' % (dome, well))
    hx, hy = band3_handle()
    print(ox, oy, hx, hy)
elif mode == 'bubble':
    # The Gain knob's value bubble: dark ink on the light panel, 138 to 171 px down, centred at 200.
    shot = load(sys.argv[2])
    ox, oy = int(sys.argv[3]), int(sys.argv[4])
    centre = pixel(shot, ox + 200, oy + 154)
    if luminance(centre) > 140:
        sys.exit('no value bubble above the Gain knob (%s)' % (centre,))
    print('bubble shown')
elif mode == 'low_cut':
    print(*low_cut_handle(), dragged_cut_hz(int(sys.argv[2])))
elif mode == 'names':
    # Which of the rendered Freq bubbles the one on the screen is: its lettering, pixel for pixel.
    shot = load(sys.argv[2])
    ox, oy = int(sys.argv[3]), int(sys.argv[4])
    rendered_dir, expected = sys.argv[6], sys.argv[7]
    scores = {}
    for line in open(sys.argv[5]):
        hz, x, y, w, h = line.split()
        x, y, w, h = int(x), int(y), int(w), int(h)
        on_screen = text_mask(shot, ox + x, oy + y, w, h)
        drawn = load('%s/freq_bubble_%s.ppm' % (rendered_dir, hz))
        reference = text_mask(drawn, 0, 0, w, h)
        lettering = sum(1 for a, b in zip(on_screen, reference) if a or b)
        scores[hz] = sum(1 for a, b in zip(on_screen, reference) if a != b) / max(lettering, 1)
    best = min(scores, key=scores.get)
    if best != expected or scores[best] > 0.2:
        sys.exit('the Freq bubble reads as %s Hz (mismatch %.2f), not the %s Hz the cut was dragged to; all: %s'
                 % (best, scores[best], expected, ', '.join('%s %.2f' % kv for kv in sorted(scores.items()))))
    print('%s Hz (mismatch %.2f, next best %.2f)' % (best, scores[best], sorted(scores.values())[1]))
elif mode == 'moved':
    before, after = load(sys.argv[2]), load(sys.argv[3])
    ox, oy, fx, fy, tx, ty = (int(v) for v in sys.argv[4:10])
    # The orb is drawn 4 px below its handle point.
    left = patch_change(before, after, ox + fx, oy + fy + 4, 6)
    arrived = patch_change(before, after, ox + tx, oy + ty + 4, 6)
    if left < 12 or arrived < 12:
        sys.exit('the picture did not follow the drag (change %.1f where it was, %.1f where it went)' % (left, arrived))
    print('%.1f %.1f' % (left, arrived))
EOF

read -r ox oy hx hy < <(python3 "$work/check.py" locate "$work/before.ppm" "$work/panel.ppm") \
    || fail "editor not found in the window"
echo "editor_drag: window ${WIDTH}x${HEIGHT}, editor at +$ox+$oy in it, band 3 at $hx,$hy"
[ $((WIDTH - ox)) -ge $editor_w ] && [ $((HEIGHT - oy)) -ge $editor_h ] || fail "editor area smaller than ${editor_w}x${editor_h}"

# A real drag: press on the handle, leave the 5 px dead zone, move up and to the right, release.
sx=$((X + ox + hx))
sy=$((Y + oy + hy))
dx=70
dy=-45
xdotool mousemove "$sx" "$sy" sleep 0.3 mousedown 1 sleep 0.2 \
    mousemove $((sx + 10)) $((sy - 6)) sleep 0.1 \
    mousemove $((sx + dx / 2)) $((sy + dy / 2)) sleep 0.1 \
    mousemove $((sx + dx)) $((sy + dy)) sleep 0.3
shoot during
xdotool mouseup 1 sleep 0.2 mousemove $((X + ox + 40)) $((Y + oy + 580))
sleep 0.5
shoot after

# Hovering a knob shows its value bubble; leaving it hides the bubble again.
xdotool mousemove $((X + ox + 200)) $((Y + oy + 223))
sleep 0.5
shoot hover
python3 "$work/check.py" bubble "$work/hover.ppm" "$ox" "$oy" > /dev/null || fail "hovering the Gain knob shows no bubble"
python3 "$work/check.py" bubble "$work/after.ppm" "$ox" "$oy" > /dev/null 2>&1 && fail "the Gain bubble shows without the pointer on the knob"
cp "$work/hover.png" "$out/editor_drag_hover.png"

cp "$work/before.png" "$out/editor_drag_before.png"
cp "$work/during.png" "$out/editor_drag_during.png"
cp "$work/after.png" "$out/editor_drag_after.png"

changes=$(python3 "$work/check.py" moved "$work/before.ppm" "$work/after.ppm" "$ox" "$oy" "$hx" "$hy" $((hx + dx)) $((hy + dy))) \
    || fail "band 3 did not move"
echo "editor_drag: band 3 moved (mean change $changes)"

# The low cut: press its handle (which selects it), drag it right to about 200 Hz, let go, then
# point at the Freq knob. Its bubble names the frequency the selected cut plays: where it was dragged.
cut_to=165   # display x of 200 Hz
read -r lx ly cut_hz < <(python3 "$work/check.py" low_cut "$cut_to")
cx=$((X + ox + lx))
cy=$((Y + oy + ly))
xdotool mousemove "$cx" "$cy" sleep 0.3 mousedown 1 sleep 0.2 \
    mousemove $((cx + 10)) "$cy" sleep 0.1 \
    mousemove $((X + ox + 108 + cut_to)) "$cy" sleep 0.3 mouseup 1 sleep 0.2 \
    mousemove $((X + ox + 296)) $((Y + oy + 223))
sleep 0.5
shoot freq_bubble
cp "$work/freq_bubble.png" "$out/editor_drag_freq_bubble.png"

# The bubble as it reads for frequencies around the target, and for the cut's old 25 Hz.
candidates="25"
for ((hz = cut_hz - 3; hz <= cut_hz + 3; hz++)); do candidates="$candidates $hz"; done
# shellcheck disable=SC2086
env -u DISPLAY "$render" "$work" $candidates > "$work/bubbles.txt" || fail "the bubble renderer failed"
names=$(python3 "$work/check.py" names "$work/freq_bubble.ppm" "$ox" "$oy" "$work/bubbles.txt" "$work" "$cut_hz") \
    || fail "the Freq bubble does not name the low cut's new frequency"
echo "editor_drag: after the low cut's drag the Freq bubble names $names; screenshots in $out"
