"""What a player reads off the game's 800 x 600 picture: the menu's highlighted
item, the frame-rate line and the hit points. Every check looks at a region
and tolerates lighting, filtering and the frame-rate digits changing."""

import os
import subprocess

from harness import Image, correlation, run

# Where the menu quad lands on the picture (a little inside its edges).
MENU_BOX = (44, 306, 198, 116)
MENU_GRID = (12, 6)


def menu_state(picture, menu_bmp):
    """1 when the menu shows the upper half of its picture (first item
    highlighted), 0 for the lower half, None when no menu is seen."""
    region = picture.crop(*MENU_BOX).grid(*MENU_GRID)
    half = menu_bmp.height // 2
    upper = menu_bmp.crop(0, 0, menu_bmp.width, half).grid(*MENU_GRID)
    lower = menu_bmp.crop(0, half, menu_bmp.width, half).grid(*MENU_GRID)
    c_upper, c_lower = correlation(region, upper), correlation(region, lower)
    if max(c_upper, c_lower) < 0.6 or abs(c_upper - c_lower) < 0.05:
        return None
    return 1 if c_upper > c_lower else 0


# The heads-up lines (label, frame rate, hit points), with room above the
# baselines for the glyphs.
FRAME_LABEL_BOX = (24, 34, 160, 28)
FRAME_VALUE_BOX = (190, 34, 160, 28)
HIT_POINTS_BOX = (190, 75, 130, 28)

# Below the heads-up lines: what moves when the view moves.
SCENE_BOX = (0, 110, 800, 490)
STILL = 0.01
MOVING = 0.05


def scene_change(a, b):
    """Share of the scene's pixels that differ between two pictures."""
    return a.crop(*SCENE_BOX).changed_fraction(b.crop(*SCENE_BOX), tolerance=16)


def text_mask(region):
    """The glyph pixels of a heads-up line. The text is drawn in one lit yellow:
    red equal to green, no blue, and the very same colour for every glyph pixel,
    where the cloud picture behind it varies."""
    counts = {}
    data = region.data
    for i in range(0, len(data), 3):
        r, g, b = data[i], data[i + 1], data[i + 2]
        if r >= 100 and abs(r - g) <= 8 and b <= 60:
            counts[(r, g, b)] = counts.get((r, g, b), 0) + 1
    if not counts:
        return None
    colour = max(counts, key=counts.get)
    if counts[colour] < 12:
        return None
    return [[all(abs(data[(y * region.width + x) * 3 + c] - colour[c]) <= 3 for c in range(3))
             for x in range(region.width)] for y in range(region.height)]


def points(mask):
    """The set pixels of a mask, moved so that their bounding box starts at (0, 0)."""
    if mask is None:
        return None
    found = {(x, y) for y, row in enumerate(mask) for x, v in enumerate(row) if v}
    if not found:
        return None
    x0, y0 = min(x for x, _ in found), min(y for _, y in found)
    return {(x - x0, y - y0) for x, y in found}


def height(shape):
    return max(y for _, y in shape) + 1


def overlap(a, b, reach=2):
    """Best intersection-over-union of two shapes moved against each other by
    up to `reach` pixels."""
    best = 0.0
    for dx in range(-reach, reach + 1):
        for dy in range(-reach, reach + 1):
            moved = {(x + dx, y + dy) for x, y in b}
            inter = len(a & moved)
            best = max(best, inter / (len(a) + len(moved) - inter))
    return best


def render(args):
    """Runs ImageMagick on white-on-black text without smoothing (as the game's
    glyph bitmaps) and splits the picture into its lines of text, as shapes."""
    blob = run(["convert", "-font", font_file(), "-background", "black", "-fill", "white",
                "+antialias"] + args + ["-append", "-depth", "8", "ppm:-"], os.environ, timeout=30)
    picture = Image.from_ppm(blob)
    rows = [[picture.data[(y * picture.width + x) * 3] > 127 for x in range(picture.width)]
            for y in range(picture.height)]
    lines, current = [], []
    for row in rows + [[False]]:
        if any(row):
            current.append(row)
        elif current:
            lines.append(points(current))
            current = []
    return lines


_sizes = {}


def pointsize_for(digit_height):
    """The point size at which the font's digits are `digit_height` pixels tall."""
    if digit_height not in _sizes:
        sizes = list(range(8, 40))
        heights = [height(shape) for shape in
                   render([a for p in sizes for a in ("-pointsize", str(p), "label:0")])]
        _sizes[digit_height] = min(sizes, key=lambda p: abs(heights[sizes.index(p)] - digit_height))
    return _sizes[digit_height]


_candidates = {}


def best_text(shape, texts):
    """Which of `texts`, drawn in the heads-up font, looks most like `shape`, and
    how much (intersection over union). The point size is searched near the one
    that gives the shape's height, since capitals and digits differ a little."""
    near = pointsize_for(height(shape))
    best = ("", 0.0)
    for pointsize in range(near - 2, near + 3):
        key = (tuple(texts), pointsize)
        if key not in _candidates:
            _candidates[key] = render(["-pointsize", str(pointsize)]
                                      + ["label:" + t for t in texts])
        for text, candidate in zip(texts, _candidates[key]):
            if abs(height(candidate) - height(shape)) <= 2:
                score = overlap(shape, candidate)
                if score > best[1]:
                    best = (text, score)
    return best


HIT_POINT_VALUES = [str(v) for v in range(-3, 26)]


def read_hit_points(picture):
    """The number on the hit-point line, as text: the value whose drawing in the
    heads-up font matches the line best; None when the line is empty, "?" when
    nothing matches well."""
    shape = points(text_mask(picture.crop(*HIT_POINTS_BOX)))
    if shape is None:
        return None
    text, score = best_text(shape, HIT_POINT_VALUES)
    return text if score >= 0.6 else "?"


def has_frame_rate_line(picture):
    """"Frame -> " in the heads-up font, and a number after it."""
    label = points(text_mask(picture.crop(*FRAME_LABEL_BOX)))
    value = points(text_mask(picture.crop(*FRAME_VALUE_BOX)))
    if label is None or value is None:
        return False
    _, score = best_text(label, ["Frame ->"])
    return score >= 0.6


def font_file():
    out = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans:bold"],
                         capture_output=True, text=True)
    path = out.stdout.strip()
    return path if out.returncode == 0 and path else \
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
