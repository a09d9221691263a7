"""What a player reads off the game's 800 x 600 picture: the menu's highlighted
item, the frame-rate line and the hit points. Every check looks at a region
and tolerates lighting, filtering and the frame-rate digits changing."""

import os
import subprocess

from harness import Image, check, correlation, run

# Where the menu quad (depth 10000, left of and below the centre) lands on
# the picture, a little inside its edges.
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
    if max(c_upper, c_lower) < 0.8:
        return None
    return 1 if c_upper > c_lower else 0


# Where a banner's lit bar (above the menu, at its depth) lands on the picture,
# and where it lies in the banner's own picture.
BANNER_BOX = (44, 178, 198, 94)
BANNER_BAR = (8, 8, 240, 112)


def banner_shown(picture, banner_bmp):
    """True when the banner's picture is seen above the menu."""
    region = picture.crop(*BANNER_BOX).grid(*MENU_GRID)
    return correlation(region, banner_bmp.crop(*BANNER_BAR).grid(*MENU_GRID)) > 0.8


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
    """The glyph pixels of a heads-up line. The text is drawn in one lit yellow
    (red equal to green, no blue) with a little noise. The clouds behind it are
    the same yellow times the cloud picture, so some of them have red equal to
    green too; they come in broad patches, where glyphs are thin strokes. Of
    the brightness levels that pixels with red equal to green cluster at, most
    common first, the text's is the first whose pixels are mostly stroke edges."""
    data, width = region.data, region.width
    level = [None] * (width * region.height)
    histogram = [0] * 256
    for n, i in enumerate(range(0, len(data), 3)):
        r, g, b = data[i], data[i + 1], data[i + 2]
        if abs(r - g) <= 6 and b <= 24:
            level[n] = (r + g) // 2
            histogram[level[n]] += 1
    for _ in range(4):
        window = [sum(histogram[max(0, v - 8):v + 9]) for v in range(256)]
        centre = window.index(max(window))
        if window[centre] < 12:
            return None
        mask = [[level[y * width + x] is not None and abs(level[y * width + x] - centre) <= 8
                 for x in range(width)] for y in range(region.height)]
        if edge_share(mask) >= 0.6:
            return mask
        for v in range(max(0, centre - 16), min(256, centre + 17)):
            histogram[v] = 0
    return None


def edge_share(mask):
    """Share of the set pixels that touch an unset one (1 for thin strokes)."""
    total = edge = 0
    h, w = len(mask), len(mask[0])
    for y in range(h):
        for x in range(w):
            if mask[y][x]:
                total += 1
                if (x == 0 or y == 0 or x == w - 1 or y == h - 1 or not mask[y - 1][x]
                        or not mask[y + 1][x] or not mask[y][x - 1] or not mask[y][x + 1]):
                    edge += 1
    return edge / total if total else 0.0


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


def render(args, count, cell):
    """Runs ImageMagick on white-on-black text without smoothing (as the game's
    glyph bitmaps) and returns each of the `count` images as a shape. Every
    image is first put on a cell x cell square, so that a glyph in pieces
    (i, j) stays one."""
    blob = run(["convert", "-font", font_file(), "-background", "black", "-fill", "white",
                "+antialias"] + args + ["-gravity", "northwest", "-extent", "%dx%d" % (cell, cell),
                                        "-append", "-depth", "8", "ppm:-"], os.environ, timeout=30)
    picture = Image.from_ppm(blob)
    check(picture.height == count * cell, "ImageMagick drew %d rows for %d glyphs"
          % (picture.height, count))
    return [points([[picture.data[(y * picture.width + x) * 3] > 127 for x in range(picture.width)]
                    for y in range(n * cell, (n + 1) * cell)]) for n in range(count)]


def glyph_shapes(mask):
    """The glyphs of a line, split at empty columns, each as a shape."""
    if mask is None:
        return []
    width, height_ = len(mask[0]), len(mask)
    used = [any(mask[y][x] for y in range(height_)) for x in range(width)]
    found, x = [], 0
    while x < width:
        if not used[x]:
            x += 1
            continue
        x0 = x
        while x < width and used[x]:
            x += 1
        found.append(points([row[x0:x] for row in mask]))
    return found


LABEL = "Frame->"
_scale = {}


def glyph_sizes(shapes):
    return [(max(x for x, _ in g) + 1, height(g)) for g in shapes]


def rendered(chars, scale):
    """Each character drawn alone, with `scale` = (x, y) pixels to the em."""
    return render(["-density", "%.2fx%.2f" % scale, "-pointsize", "72"]
                  + ["label:" + c for c in chars], len(chars), int(3 * max(scale)) + 8)


def calibrate(label_glyphs):
    """The font's scale in the game, found from the label whose text is known:
    the game asks for a character cell, which scales the glyphs' width and
    height a little differently from a point size."""
    key = tuple(glyph_sizes(label_glyphs))
    if key not in _scale:
        big = glyph_sizes(rendered(LABEL, (96, 96)))
        seen = glyph_sizes(label_glyphs)
        ex = 96 * sum(w for w, _ in seen) / sum(w for w, _ in big)
        ey = 96 * sum(h for _, h in seen) / sum(h for _, h in big)
        scales = [(ex + dx, ey + dy) for dx in (-1, -0.5, 0, 0.5, 1)
                  for dy in (-1, -0.5, 0, 0.5, 1)]
        # One ImageMagick run for every candidate scale.
        args = []
        for scale in scales:
            args += ["-density", "%.2fx%.2f" % scale, "-pointsize", "72"]
            args += ["label:" + c for c in LABEL]
        shapes = render(args, len(scales) * len(LABEL), int(3 * max(ex, ey)) + 14)
        scores = [sum(overlap(g, t, reach=1) for g, t in
                      zip(label_glyphs, shapes[n * len(LABEL):(n + 1) * len(LABEL)]))
                  for n in range(len(scales))]
        _scale[key] = scales[scores.index(max(scores))]
    return _scale[key]


_templates = {}


def read_text(mask, alphabet, scale):
    """The line's glyphs read one by one as the best-matching characters of
    `alphabet` drawn at the game's scale; "?" for a glyph that matches none
    well. Glyphs are compared one at a time, so spacing does not matter."""
    glyphs = glyph_shapes(mask)
    if not glyphs:
        return None
    key = (alphabet, scale)
    if key not in _templates:
        _templates[key] = rendered(alphabet, scale)
    text = ""
    for glyph in glyphs:
        scores = [overlap(glyph, t, reach=1) for t in _templates[key]]
        score = max(scores)
        text += alphabet[scores.index(score)] if score >= 0.6 else "?"
    return text


def label_glyphs(picture):
    found = glyph_shapes(text_mask(picture.crop(*FRAME_LABEL_BOX)))
    return found if len(found) == len(LABEL) else None


def read_line(picture, box, alphabet):
    """A heads-up line as text, read at the scale that the label on the same
    picture shows; None when there is no text (or no label to go by)."""
    label = label_glyphs(picture)
    if label is None:
        return None
    return read_text(text_mask(picture.crop(*box)), alphabet, calibrate(label))


def read_hit_points(picture):
    """The hit-point line as text, or None when nothing like text is there."""
    return read_line(picture, HIT_POINTS_BOX, "0123456789-")


def hit_points_shown(picture):
    text = read_hit_points(picture)
    return text is not None and text.lstrip("-").isdigit()


def read_frame_rate(picture):
    return read_line(picture, FRAME_VALUE_BOX, "0123456789.inf")


def has_frame_rate_line(picture):
    """"Frame -> " and a number after it."""
    label = label_glyphs(picture)
    if label is None:
        return False
    # Touching glyphs of the rate may read as "?"; the digits must dominate. Two
    # frames in the same millisecond print an infinite rate.
    value = read_frame_rate(picture) or ""
    digits = sum(c.isdigit() for c in value)
    return (read_text(text_mask(picture.crop(*FRAME_LABEL_BOX)), LABEL, calibrate(label)) == LABEL
            and (value == "inf" or (digits >= 3 and digits * 2 > len(value))))


def font_file():
    out = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans:bold"],
                         capture_output=True, text=True)
    path = out.stdout.strip()
    return path if out.returncode == 0 and path else \
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"


# The heads-up additions: the radar at the upper right (centre and radius), the red
# frame along the window's edge, the enemies line under the hit points.
RADAR_CENTRE = (728, 84)
RADAR_RADIUS = 60
EDGE = 8
# The count after "ENEMIES": the pixel font's 5 x 7 digits, each font pixel 2 x 2 on
# the screen, on a 12-pixel pitch from here (left, top).
ENEMIES_DIGITS = (125, 130)
DIGITS = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
}


def red(p):
    return p[0] > 170 and p[1] < 80 and p[2] < 80


def radar_dots(picture):
    """The red dots' centres on the radar, (dx, dy) from its centre with y down;
    the rim arrow (at the rim) is not a dot."""
    cx, cy, r = RADAR_CENTRE[0], RADAR_CENTRE[1], RADAR_RADIUS - 6
    found = [(x - cx, y - cy) for y in range(cy - r, cy + r + 1) for x in range(cx - r, cx + r + 1)
             if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and red(picture.pixel(x, y))]
    dots = []
    for x, y in found:
        for d in dots:
            if abs(d[0] / d[2] - x) <= 4 and abs(d[1] / d[2] - y) <= 4:
                d[0] += x
                d[1] += y
                d[2] += 1
                break
        else:
            dots.append([x, y, 1])
    return [(d[0] / d[2], d[1] / d[2]) for d in dots if d[2] >= 6]


def hit_frame_shown(picture):
    """The red frame: every sampled pixel of the window's edge strips is red."""
    samples = [picture.pixel(x, y) for x in range(20, 780, 40) for y in (2, 597)]
    samples += [picture.pixel(x, y) for y in range(20, 580, 40) for x in (2, 797)]
    return all(red(p) for p in samples)


def marker_colour(picture):
    """"green" or "grey" for the aim marker's cross in the middle of the view, None
    when no cross is seen: a short bar across and one up and down meeting at a gap."""
    for y in range(150, 560):
        for x in range(100, 700):
            for colour, test in (("green", lambda p: p[1] > 200 and p[0] < 60 and p[2] < 60),
                                 ("grey", lambda p: abs(p[0] - p[1]) < 4 and abs(p[1] - p[2]) < 4
                                  and 150 < p[0] < 180)):
                # The cross's left arm: five pixels in a row, then its centre's gap, then
                # the right arm; and the upper and lower arms the same way.
                if all(test(picture.pixel(x + k, y)) for k in range(4)) and \
                        all(test(picture.pixel(x + 9 + k, y)) for k in range(4)) and \
                        all(test(picture.pixel(x + 7, y - 6 + k)) for k in range(3)) and \
                        all(test(picture.pixel(x + 7, y + 4 + k)) for k in range(3)):
                    return colour
    return None


def read_enemies(picture):
    """The enemies count as text ("?" for a cell like no digit), None without ink. The
    ink is yellow added onto the scene, so its red and green are full."""
    x0, y0 = ENEMIES_DIGITS
    text = ""
    for k in range(4):
        cell = ["".join("#" if min(picture.pixel(x0 + 12 * k + 2 * c, y0 + 2 * r)[:2]) >= 250
                        else "." for c in range(5)) for r in range(7)]
        if all(row == "....." for row in cell):
            break
        best = min(DIGITS, key=lambda d: sum(a != b for ra, rb in zip(DIGITS[d], cell)
                                             for a, b in zip(ra, rb)))
        wrong = sum(a != b for ra, rb in zip(DIGITS[best], cell) for a, b in zip(ra, rb))
        text += best if wrong <= 2 else "?"
    return text or None
