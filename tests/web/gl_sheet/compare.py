#!/usr/bin/env python3
"""Compares two 640x480 GL sheet pictures (raw RGB, bottom row first) cell by cell.

  compare.py NATIVE.rgb WEB.rgb [--diff DIFF.rgb]

For each of the 16 cells (160x120, row by row from the top-left) prints the
largest and the mean difference of a channel and the share of pixels that
differ by more than the per-pixel tolerance. A cell fails when that share
exceeds its budget or its mean difference exceeds the mean limit; the exit
code is 1 when any cell fails."""
import sys

WIDTH, HEIGHT, COLUMNS, ROWS = 640, 480, 4, 4
CELL_W, CELL_H = WIDTH // COLUMNS, HEIGHT // ROWS
NAMES = [
    "quads (4 colours, 2D)", "sphere-mapped mesh", "sphere map, current normal", "wide lines",
    "smooth lines", "GL_CLAMP glow copy", "mipmapped minification", "two units ADD explicit",
    "two units MODULATE sphere", "MODULATE / ADD single unit", "line loop / strip / lines", "32-bit indexed mesh",
    "blending", "depth test and mask", "scissor", "face culling",
]

# Two software rasterisers (llvmpipe, SwiftShader) that both follow the GL's
# sampling rules still differ in the last bits of interpolation, texture
# filtering weights (8-bit fixed point in one, float in the other) and in
# which pixel an edge exactly through a pixel centre goes to. A pixel counts
# as different when a channel is off by more than PIXEL_TOLERANCE (filtering
# and interpolation round-off stays within a few steps of 255); a cell may have
# up to DIFFERENT_SHARE of such pixels (edge pixels: a cell's edges are a few
# per cent of its pixels, a lost element covers far more), and its mean
# difference must stay below MEAN_LIMIT.
PIXEL_TOLERANCE = 24
DIFFERENT_SHARE = 0.01
MEAN_LIMIT = 1.0


def load(path):
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) != WIDTH * HEIGHT * 3:
        sys.exit('%s: %d bytes, not a 640x480 RGB picture' % (path, len(data)))
    return data


def main():
    native, web = load(sys.argv[1]), load(sys.argv[2])
    diff_path = sys.argv[sys.argv.index('--diff') + 1] if '--diff' in sys.argv else None
    diff = bytearray(WIDTH * HEIGHT * 3) if diff_path else None
    failures = 0
    print('%-2s %-28s %5s %7s %9s  %s' % ('#', 'cell', 'max', 'mean', 'over tol', 'result'))
    for cell in range(COLUMNS * ROWS):
        column, row = cell % COLUMNS, cell // COLUMNS
        x0 = column * CELL_W
        y0 = HEIGHT - (row + 1) * CELL_H  # rows are bottom-up in the file
        largest, total, over = 0, 0, 0
        for y in range(y0, y0 + CELL_H):
            start = (y * WIDTH + x0) * 3
            for i in range(start, start + CELL_W * 3, 3):
                d = max(abs(native[i] - web[i]), abs(native[i + 1] - web[i + 1]), abs(native[i + 2] - web[i + 2]))
                total += abs(native[i] - web[i]) + abs(native[i + 1] - web[i + 1]) + abs(native[i + 2] - web[i + 2])
                largest = max(largest, d)
                if d > PIXEL_TOLERANCE:
                    over += 1
                if diff is not None:
                    diff[i] = diff[i + 1] = diff[i + 2] = min(255, d * 4)
        pixels = CELL_W * CELL_H
        mean = total / (pixels * 3)
        share = over / pixels
        ok = share <= DIFFERENT_SHARE and mean <= MEAN_LIMIT
        failures += not ok
        print('%-2d %-28s %5d %7.3f %8.2f%%  %s' % (cell, NAMES[cell], largest, mean, 100 * share, 'ok' if ok else 'FAILED'))
    if diff is not None:
        with open(diff_path, 'wb') as f:
            f.write(diff)
    print('tolerance: a pixel differs when a channel is off by more than %d; a cell may have %.0f%% such pixels '
          'and a mean difference up to %.1f' % (PIXEL_TOLERANCE, 100 * DIFFERENT_SHARE, MEAN_LIMIT))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
