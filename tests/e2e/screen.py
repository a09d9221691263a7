"""What a player reads off the game's 800 x 600 picture: the menu's highlighted
item, the frame-rate line and the hit points. Every check looks at a region
and tolerates lighting, filtering and the frame-rate digits changing."""

from harness import correlation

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
