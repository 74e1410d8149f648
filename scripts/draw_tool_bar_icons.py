#!/usr/bin/python3
# Draws the print preview's tool bar pictures (resources/png/311.png to 314.png: print, previous
# page, next page, close) as 32 x 32 RGBA PNG files, and the main window's command bar pictures
# (its buttons, the help button and the share icons) and the CSV import's picture (365) as
# 64 x 64 files so they stay sharp at scale 2, and the application icon (331, shown 64 points
# square in the About box) as a 128 x 128 file, from shapes given as point tests on a 32 x 32 grid, each pixel sampled 4 x 4 times for
# smooth edges. Usage: draw_tool_bar_icons.py OUTPUT_FOLDER
import math
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4


def png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(layers, size=SIZE):
    """layers: (colour (r, g, b), inside(x, y)) from the bottom up; later layers cover earlier.
    The shapes are on the 32 x 32 grid whatever the picture's size."""
    k = SIZE / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * k
                    y = (py + (sy + 0.5) / SAMPLES) * k
                    hit = None
                    for colour, inside in layers:
                        if inside(x, y):
                            hit = colour
                    if hit:
                        for i in range(3):
                            acc[i] += hit[i]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if acc[3]:
                row += [round(acc[i] / acc[3]) for i in range(3)] + [round(a * 255)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def rect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1e-9
    return inside


def polygon(points):
    def inside(x, y):
        odd = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                odd = not odd
            j = i
        return odd
    return inside


def ring(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def bar(x0, y0, x1, y1, half):
    """A stroke of half-width half from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (length * length)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= half
    return inside


OUTLINE = (70, 76, 84)
BODY = (150, 158, 168)
PAPER = (252, 252, 250)
ARROW = (44, 110, 200)
ARROW_DARK = (28, 78, 150)
CLOSE = (196, 56, 48)


def arrow(pointing_right):
    pts = [(4, 13), (16, 13), (16, 6), (28, 16), (16, 26), (16, 19), (4, 19)]
    if not pointing_right:
        pts = [(SIZE - x, y) for x, y in pts]
    shrink = [((x - 16) * 0.82 + 16, (y - 16) * 0.82 + 16) for x, y in pts]
    return [(ARROW_DARK, polygon(pts)), (ARROW, polygon(shrink))]


def ring_band(cx, cy, r_out, r_in, start=0.0, end=360.0):
    """The band between two circles, from angle start to end (degrees, clockwise from 3 o'clock)."""
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d <= r_out * r_out):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def paper(extra, x0=7, y0=3, x1=25, y1=29):
    """A sheet with ruled lines, and extra layers on top."""
    layers = [(OUTLINE, rect(x0, y0, x1, y1, 1.5)), (PAPER, rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 1))]
    for i, y in enumerate(range(y0 + 6, y1 - 3, 4)):
        layers.append(((170, 176, 184), rect(x0 + 3, y, x1 - (3 if i % 2 else 7), y + 1.2)))
    return layers + extra


def tick(colour, cx, cy, s=1.0):
    return [(colour, bar(cx - 5 * s, cy, cx - 1.5 * s, cy + 3.5 * s, 1.6 * s)),
            (colour, bar(cx - 1.5 * s, cy + 3.5 * s, cx + 5.5 * s, cy - 4 * s, 1.6 * s))]


def down_arrow(colour, cx, top, bottom):
    return [(colour, bar(cx, top, cx, bottom - 4, 1.8)),
            (colour, polygon([(cx - 5, bottom - 6), (cx + 5, bottom - 6), (cx, bottom)]))]


GREEN = (58, 150, 72)
GOLD = (222, 170, 40)
GOLD_DARK = (160, 112, 20)
BLUE = (52, 110, 190)
RED = CLOSE
WHITE = (255, 255, 255)


def gear(colour, cx, cy):
    layers = []
    for i in range(8):
        a = math.radians(i * 45)
        layers.append((colour, bar(cx + 7 * math.cos(a), cy + 7 * math.sin(a),
                                   cx + 12 * math.cos(a), cy + 12 * math.sin(a), 2.6)))
    return layers + [(colour, ring(cx, cy, 9.5)), (WHITE, ring(cx, cy, 4))]


def program(colour, mark):
    """A rounded tile in the colour with a white mark: the suite's other programs."""
    return [(colour, rect(3, 3, 29, 29, 6))] + [(WHITE, m) for m in mark]


def letter_tile(colour, strokes, round_tile=False):
    tile = ring(16, 16, 14) if round_tile else rect(2, 2, 30, 30, 5)
    return [(colour, tile)] + [(WHITE, bar(*st, 2.4)) for st in strokes]


def command_bar_icons():
    coin = [(GOLD_DARK, ring(14, 18, 10)), (GOLD, ring(14, 18, 8.6)), (GOLD_DARK, ring_band(14, 18, 6, 4.8))]
    coin2 = [(GOLD_DARK, ring(20, 12, 9)), (GOLD, ring(20, 12, 7.6))]
    note = [(GREEN, rect(2, 8, 30, 24, 2)), ((120, 200, 130), rect(4, 10, 28, 22, 1)),
            (GREEN, ring(16, 16, 4.5)), ((120, 200, 130), ring(16, 16, 2.5))]
    book = [(BLUE, rect(6, 3, 26, 29, 2)), ((90, 150, 225), rect(10, 3, 26, 29, 2)), (PAPER, rect(12, 7, 23, 11)),
            ((30, 70, 130), rect(6, 3, 10, 29, 1))]
    chart = [(OUTLINE, rect(3, 27, 29, 29)), (OUTLINE, rect(3, 3, 5, 29)),
             (BLUE, rect(8, 15, 12, 26)), (GREEN, rect(14, 9, 18, 26)), (GOLD, rect(20, 18, 24, 26))]
    view = []
    for y in (7, 14, 21):
        view += [(BLUE, rect(4, y, 9, y + 5, 1)), (OUTLINE, rect(12, y + 1.5, 28, y + 3.5, 1))]
    percent = [(RED, ring(12, 15, 3)), (PAPER, ring(12, 15, 1.5)), (RED, ring(20, 23, 3)), (PAPER, ring(20, 23, 1.5)),
               (RED, bar(21, 13, 11, 25, 1.2))]
    bubble = [(BLUE, rect(14, 14, 30, 26, 3)), (BLUE, polygon([(17, 25), (22, 25), (16, 30)])),
              (WHITE, rect(17, 18, 27, 19.5)), (WHITE, rect(17, 21, 24, 22.5))]
    cart = [(OUTLINE, bar(2, 7, 7, 7, 1.4)), (OUTLINE, bar(7, 7, 10, 21, 1.4)), (OUTLINE, bar(10, 21, 26, 21, 1.4)),
            (BLUE, polygon([(8, 10), (29, 10), (26, 18), (10, 18)])), (OUTLINE, ring(12, 25, 2.4)),
            (OUTLINE, ring(24, 25, 2.4))]
    arrows = [(BLUE, bar(5, 11, 22, 11, 1.8)), (BLUE, polygon([(21, 5), (29, 11), (21, 17)])),
              (GREEN, bar(27, 21, 10, 21, 1.8)), (GREEN, polygon([(11, 15), (3, 21), (11, 27)]))]
    scales = [(OUTLINE, bar(16, 5, 16, 27, 1.3)), (OUTLINE, bar(8, 27, 24, 27, 1.5)), (OUTLINE, bar(5, 9, 27, 9, 1.3)),
              (GOLD, polygon([(2, 18), (12, 18), (7, 10)])), (GOLD, polygon([(20, 18), (30, 18), (25, 10)]))]
    question = [(BLUE, ring(16, 16, 14)), (WHITE, ring_band(16, 12, 6.5, 3.8, 180, 90)),
                (WHITE, rect(14.6, 17.5, 17.4, 21.5)), (WHITE, ring(16, 25, 2))]
    suite = []
    for x, y, c in ((4, 4, BLUE), (17, 4, GREEN), (4, 17, GOLD), (17, 17, RED)):
        suite.append((c, rect(x, y, x + 11, y + 11, 2.5)))
    return {
        "374": paper([(GREEN, ring(22, 23, 6)), (WHITE, rect(21.2, 19, 22.8, 27)), (WHITE, rect(18.5, 22.2, 25.5, 23.8))]),
        "375": coin2 + coin,
        "419": book,
        "377": chart,
        "378": view,
        "434": paper(percent),
        "360": gear(OUTLINE, 16, 16),
        "369": paper(bubble, 3, 3, 21, 29),
        "368": cart,
        "421": note,
        "422": paper(down_arrow(RED, 21, 12, 29)),
        "423": paper(tick(GREEN, 21, 22, 1.1)),
        "371": scales,
        "425": arrows,
        "346": program(BLUE, [rect(9, 8, 23, 11), rect(9, 14.5, 23, 17.5), rect(9, 21, 18, 24)]),
        "347": program(GREEN, [ring(16, 16, 7)]),
        "348": program(GOLD_DARK, [rect(8, 16, 14, 24), rect(18, 16, 24, 24), rect(13, 8, 19, 15)]),
        "350": program(RED, [polygon([(16, 7), (25, 24), (7, 24)])]),
        "435": program((110, 80, 170), [rect(8, 8, 24, 24, 8)]),
        "303": suite,
        "338": question,
        # The share icons: a network's tile with a white letter drawn from strokes.
        "318": letter_tile((59, 89, 152), [(19, 9, 19, 27), (15, 15, 23, 15), (19, 9, 23, 8)]),
        "319": [((59, 89, 152), rect(2, 2, 30, 30, 5)), (WHITE, ring(11.5, 13, 5)), (WHITE, ring(20.5, 13, 5)),
                (WHITE, polygon([(6.8, 15), (25.2, 15), (16, 25.5)]))],
        "320": letter_tile((29, 161, 242), [(14, 8, 14, 22), (9, 13, 21, 13), (14, 22, 21, 23)], round_tile=True),
        "321": letter_tile((0, 119, 181), [(9, 14, 9, 24), (14, 14, 14, 24), (14, 16, 20, 14), (20, 14, 21, 24)]),
    }


def application_icon():
    """An open ledger on a rounded tile, its right page ruled in columns, and a gold quill across it."""
    tile = (34, 84, 140)
    layers = [(tile, rect(1, 1, 31, 31, 7)), ((24, 62, 108), rect(4, 22, 28, 27, 2))]
    layers += [(PAPER, polygon([(5, 8), (15.5, 10), (15.5, 25), (5, 23)])),
               (PAPER, polygon([(16.5, 10), (27, 8), (27, 23), (16.5, 25)])),
               ((24, 62, 108), rect(15.5, 10, 16.5, 25))]
    for i in range(4):
        y = 12.5 + 2.6 * i
        layers.append(((150, 160, 175), polygon([(7, y), (14, y + 1.3), (14, y + 2.1), (7, y + 0.8)])))
        layers.append(((150, 160, 175), polygon([(18, y + 1.3), (25, y), (25, y + 0.8), (18, y + 2.1)])))
    layers.append(((150, 160, 175), rect(21, 11, 21.7, 23.5)))
    layers += [(GOLD_DARK, bar(12, 25, 27, 4, 1.1)), (GOLD, polygon([(27.5, 3), (29, 5.5), (19, 17), (17.5, 16)])),
               (GOLD_DARK, polygon([(12, 25), (13.2, 22.6), (14.3, 23.6)]))]
    return layers


def csv_icon():
    """The CSV import's picture: a sheet of rows and columns, its header row green."""
    layers = [(OUTLINE, rect(4, 4, 28, 28, 1.5)), (PAPER, rect(5, 5, 27, 27, 1)), (GREEN, rect(5, 5, 27, 10, 1))]
    for x in (12, 19.5):
        layers.append(((150, 160, 175), rect(x, 10, x + 0.8, 27)))
    for y in (14.5, 19, 23.5):
        layers.append(((150, 160, 175), rect(5, y, 27, y + 0.8)))
    return layers


def main():
    out = sys.argv[1]
    printer = [
        (OUTLINE, rect(8, 3, 24, 14, 1)),           # the paper going in
        (PAPER, rect(9, 4, 23, 14)),
        (OUTLINE, rect(3, 11, 29, 24, 3)),          # the body
        (BODY, rect(4, 12, 28, 23, 2.5)),
        (OUTLINE, rect(8, 19, 24, 30, 1)),          # the page coming out
        (PAPER, rect(9, 20, 23, 29)),
        (OUTLINE, rect(11, 23, 21, 24)),            # lines printed on it
        (OUTLINE, rect(11, 26, 19, 27)),
        ((80, 180, 90), ring(25, 15, 1.3)),         # the power light
    ]
    close = [
        (CLOSE, ring(16, 16, 13)),
        ((255, 255, 255), bar(10.5, 10.5, 21.5, 21.5, 2.2)),
        ((255, 255, 255), bar(21.5, 10.5, 10.5, 21.5, 2.2)),
    ]
    for name, layers in (("311", printer), ("312", arrow(False)), ("313", arrow(True)), ("314", close)):
        png(f"{out}/{name}.png", render(layers))
    for name, layers in command_bar_icons().items():
        png(f"{out}/{name}.png", render(layers, 64))
    png(f"{out}/331.png", render(application_icon(), 128))
    png(f"{out}/365.png", render(csv_icon(), 64))


if __name__ == "__main__":
    main()
