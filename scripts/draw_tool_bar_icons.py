#!/usr/bin/python3
# Draws the print preview's tool bar pictures (resources/png/311.png to 314.png: print, previous
# page, next page, close) as 32 x 32 RGBA PNG files, from shapes given as point tests, each pixel
# sampled 4 x 4 times for smooth edges. Usage: draw_tool_bar_icons.py OUTPUT_FOLDER
import math
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(layers):
    """layers: (colour (r, g, b), inside(x, y)) from the bottom up; later layers cover earlier."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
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


if __name__ == "__main__":
    main()
