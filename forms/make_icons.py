#!/usr/bin/env python3
"""Draws the main window's picture list into icons/NN.png (32x32, RGBA).

Each picture is a coloured rounded square with a white pictogram, drawn at
four times the size and averaged down for smooth edges. Run from this folder:
    python3 make_icons.py
"""
import math
import struct
import zlib

S = 4            # supersampling factor
N = 32 * S       # drawing size


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * N for _ in range(N)]

    def fill(self, inside, colour):
        for y in range(N):
            for x in range(N):
                if inside(x + 0.5, y + 0.5):
                    self.px[y][x] = colour

    def rounded(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.fill(inside, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour)

    def circle(self, cx, cy, r, colour, inner=0):
        self.fill(lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def polygon(self, pts, colour):
        def inside(x, y):
            hit = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.fill(inside, colour)

    def line(self, ax, ay, bx, by, w, colour):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2) ** 2
        self.fill(inside, colour)

    def png(self):
        rows = []
        for y in range(0, N, S):
            row = bytearray([0])
            for x in range(0, N, S):
                acc = [0, 0, 0, 0]
                for yy in range(y, y + S):
                    for xx in range(x, x + S):
                        r, g, b, a = self.px[yy][xx]
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                alpha = acc[3]
                if alpha:
                    row += bytes([acc[0] // alpha, acc[1] // alpha, acc[2] // alpha, alpha // (S * S)])
                else:
                    row += bytes(4)
            rows.append(bytes(row))

        def chunk(kind, data):
            return (struct.pack('>I', len(data)) + kind + data
                    + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
        header = struct.pack('>IIBBBBB', 32, 32, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))


W = (255, 255, 255, 255)


def u(v):
    return v * S


def base(colour):
    c = Canvas()
    c.rounded(u(1), u(1), u(31), u(31), u(6), colour)
    return c


def book(c):
    c.polygon([(u(6), u(9)), (u(16), u(11)), (u(16), u(25)), (u(6), u(23))], W)
    c.polygon([(u(26), u(9)), (u(16), u(11)), (u(16), u(25)), (u(26), u(23))], (230, 230, 230, 255))


def checklist(c):
    for i, y in enumerate((9, 16, 23)):
        c.circle(u(9), u(y), u(2.2), W)
        c.rect(u(13), u(y - 1), u(25), u(y + 1), W)


def camera(c):
    c.rounded(u(5), u(10), u(27), u(25), u(2), W)
    c.rect(u(11), u(7), u(19), u(11), W)


def person(c):
    c.circle(u(16), u(11), u(5), W)
    c.polygon([(u(7), u(27)), (u(9), u(19)), (u(23), u(19)), (u(25), u(27))], W)


def gear(c, colour):
    for k in range(8):
        a = k * math.pi / 4
        c.line(u(16), u(16), u(16 + 11 * math.cos(a)), u(16 + 11 * math.sin(a)), u(4.5), W)
    c.circle(u(16), u(16), u(8), W)
    c.circle(u(16), u(16), u(3.5), colour)


def sheet(c):
    c.rect(u(8), u(5), u(24), u(27), W)


def bars(c, colour):
    sheet(c)
    for x, h in ((11, 8), (15, 13), (19, 5)):
        c.rect(u(x), u(24 - h), u(x + 2.5), u(24), colour)


def bubbles(c, colour):
    sheet(c)
    for y in (10, 16, 22):
        for x in (12, 16, 20):
            c.circle(u(x), u(y), u(1.6), colour, u(0.8) if (x + y) % 3 else 0)


def bubble_speech(c):
    c.rounded(u(5), u(7), u(27), u(22), u(4), W)
    c.polygon([(u(9), u(21)), (u(15), u(21)), (u(8), u(27))], W)


def archive(c, colour):
    c.rect(u(6), u(9), u(26), u(26), W)
    c.rect(u(5), u(6), u(27), u(10), W)
    c.rect(u(13), u(13), u(19), u(15), colour)


def question(c):
    c.circle(u(16), u(12), u(6.5), W, u(3.5))
    c.rect(u(14.5), u(15), u(17.5), u(21), W)
    c.circle(u(16), u(25), u(2), W)


def floppy(c, colour):
    c.rect(u(6), u(6), u(26), u(26), W)
    c.rect(u(10), u(6), u(22), u(13), colour)
    c.rect(u(10), u(18), u(22), u(26), colour)


def printer(c):
    c.rect(u(10), u(5), u(22), u(12), W)
    c.rounded(u(5), u(12), u(27), u(23), u(2), W)
    c.rect(u(10), u(20), u(22), u(27), W)


def cross(c):
    c.line(u(9), u(9), u(23), u(23), u(4), W)
    c.line(u(23), u(9), u(9), u(23), u(4), W)


def plus(c):
    c.rect(u(14), u(7), u(18), u(25), W)
    c.rect(u(7), u(14), u(25), u(18), W)


def play(c):
    c.polygon([(u(11), u(7)), (u(25), u(16)), (u(11), u(25))], W)


def stop(c):
    c.rect(u(9), u(9), u(23), u(23), W)


BLUE = (41, 98, 176, 255)
GREEN = (46, 139, 87, 255)
ORANGE = (217, 119, 33, 255)
PURPLE = (120, 72, 160, 255)
GREY = (110, 110, 110, 255)
RED = (190, 50, 50, 255)
TEAL = (24, 128, 140, 255)

PICTURES = [
    (BLUE, book),                               # 0 program
    (BLUE, checklist),                          # 1 exam definitions
    (GREEN, lambda c: bubbles(c, GREEN)),       # 2 reading
    (ORANGE, lambda c: bars(c, ORANGE)),        # 3 reports
    (PURPLE, person),                           # 4 students
    (GREY, lambda c: gear(c, GREY)),            # 5 settings
    (TEAL, lambda c: bubbles(c, TEAL)),         # 6 answer sheets
    (GREEN, camera),                            # 7 camera on
    (ORANGE, bubble_speech),                    # 8 SMS
    (TEAL, lambda c: archive(c, TEAL)),         # 9 backup
    (GREY, camera),                             # 10 camera off
    (BLUE, question),                           # 11 help
    (BLUE, lambda c: floppy(c, BLUE)),          # 12 save
    (GREY, printer),                            # 13 print
    (RED, cross),                               # 14 delete
    (GREEN, plus),                              # 15 add
    (GREEN, play),                              # 16 scanning running
    (RED, stop),                                # 17 scanning stopped
]

if __name__ == '__main__':
    for index, (colour, draw) in enumerate(PICTURES):
        canvas = base(colour)
        draw(canvas)
        with open('icons/%02d.png' % index, 'wb') as out:
            out.write(canvas.png())
