#!/usr/bin/python3
"""Pillow as a peer of the depth reduction, and the palette picture ImageMagick remaps to.

    peer_pillow.py palette-png PALETTE.txt OUT.png
        Writes the 256 standard colours as a 16 x 16 RGB picture (for convert -remap).
    peer_pillow.py quantize PALETTE.txt REPEATS INPUT.ppm...
        Times Image.quantize(palette=P, dither=FLOYDSTEINBERG) on each input, the picture already
        decoded, and prints one line per input: pillow file=... mp=... median_ms=... mps=...
"""
import statistics
import sys
import time

from PIL import Image


def load_palette(path):
    colours = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            v = int(line[:6], 16)
            colours.append(((v >> 16) & 255, (v >> 8) & 255, v & 255))
    if len(colours) != 256:
        sys.exit(f"{path}: expected 256 colours, found {len(colours)}")
    return colours


def palette_png(palette_txt, out):
    colours = load_palette(palette_txt)
    im = Image.new("RGB", (16, 16))
    im.putdata(colours)
    im.save(out)


def quantize(palette_txt, repeats, inputs):
    pal = Image.new("P", (1, 1))
    pal.putpalette([c for rgb in load_palette(palette_txt) for c in rgb])
    for path in inputs:
        im = Image.open(path)
        im.load()
        mp = im.width * im.height / 1e6
        times = []
        for _ in range(repeats):
            t0 = time.perf_counter()
            out = im.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)
            times.append(time.perf_counter() - t0)
        # The result must really use the standard palette, or the comparison is meaningless.
        used = out.getpalette()[: 256 * 3]
        want = pal.getpalette()[: 256 * 3]
        if used != want:
            sys.exit("pillow: the quantized picture does not carry the standard palette")
        med = statistics.median(times)
        print(f"pillow file={path} width={im.width} height={im.height} runs={repeats} "
              f"median_ms={med * 1e3:.2f} best_ms={min(times) * 1e3:.2f} mps={mp / med:.2f}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "palette-png":
        palette_png(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 5 and sys.argv[1] == "quantize":
        quantize(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
