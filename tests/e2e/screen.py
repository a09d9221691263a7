"""What a player reads off the game's 800 x 600 picture: the menu's highlighted
item, the frame-rate line and the hit points. Every check looks at a region
and tolerates lighting, filtering and the frame-rate digits changing."""

import os
import subprocess

from harness import Image, check, correlation, run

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


def glyphs(mask):
    """Bounding boxes (x0, y0, x1, y1) of the glyphs, split at empty columns."""
    if mask is None:
        return []
    width, height = len(mask[0]), len(mask)
    columns = [any(mask[y][x] for y in range(height)) for x in range(width)]
    boxes, x = [], 0
    while x < width:
        if not columns[x]:
            x += 1
            continue
        x0 = x
        while x < width and columns[x]:
            x += 1
        rows = [y for y in range(height) if any(mask[y][x0:x])]
        boxes.append((x0, rows[0], x, rows[-1] + 1))
    return boxes


def shape(mask, box, cols=6, rows=9):
    """A glyph's coverage on a fixed grid, with its aspect ratio."""
    x0, y0, x1, y1 = box
    cells = []
    for gy in range(rows):
        ya, yb = y0 + gy * (y1 - y0) // rows, y0 + max(gy * (y1 - y0) // rows + 1, (gy + 1) * (y1 - y0) // rows)
        for gx in range(cols):
            xa = x0 + gx * (x1 - x0) // cols
            xb = x0 + max(gx * (x1 - x0) // cols + 1, (gx + 1) * (x1 - x0) // cols)
            n = sum(mask[y][x] for y in range(ya, yb) for x in range(xa, xb))
            cells.append(n / ((yb - ya) * (xb - xa)))
    return cells, (x1 - x0) / (y1 - y0)


_digits = None


def digit_shapes():
    """The digits 0 to 9 of the heads-up font, drawn large by ImageMagick."""
    global _digits
    if _digits is None:
        font = font_file()
        blob = run(["convert", "-font", font, "-pointsize", "96", "-background", "black",
                    "-fill", "white", "label:0 1 2 3 4 5 6 7 8 9", "-depth", "8", "ppm:-"], os.environ, timeout=30)
        picture = Image.from_ppm(blob)
        mask = [[picture.data[(y * picture.width + x) * 3] > 127 for x in range(picture.width)]
                for y in range(picture.height)]
        boxes = glyphs(mask)
        check(len(boxes) == 10, "the digit picture splits into %d glyphs" % len(boxes))
        _digits = [shape(mask, box) for box in boxes]
    return _digits


def font_file():
    out = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans:bold"],
                         capture_output=True, text=True)
    path = out.stdout.strip()
    return path if out.returncode == 0 and path else \
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"


def read_digits(picture, box):
    """The digits of a heads-up line, or None when the line holds no text."""
    region = picture.crop(*box)
    mask = text_mask(region)
    found = glyphs(mask)
    if not found:
        return None
    text = ""
    for glyph in found:
        cells, aspect = shape(mask, glyph)
        scores = [sum(abs(a - b) for a, b in zip(cells, ref)) / len(cells) + abs(aspect - ref_aspect)
                  for ref, ref_aspect in digit_shapes()]
        text += str(scores.index(min(scores)))
    return text


def read_hit_points(picture):
    return read_digits(picture, HIT_POINTS_BOX)


def has_frame_rate_line(picture):
    """"Frame -> " and a number after it: seven glyphs of the label's height
    and at least three in the value."""
    label = glyphs(text_mask(picture.crop(*FRAME_LABEL_BOX)))
    value = glyphs(text_mask(picture.crop(*FRAME_VALUE_BOX)))
    return 5 <= len(label) <= 9 and len(value) >= 3
