#!/usr/bin/python3
"""Pillow as a peer of the depth reduction and of the PNG save, and the palette picture
ImageMagick remaps to.

    peer_pillow.py palette-png PALETTE.txt OUT.png
        Writes the 256 standard colours as a 16 x 16 RGB picture (for convert -remap).
    peer_pillow.py quantize PALETTE.txt REPEATS INPUT.ppm...
        Times Image.quantize(palette=P, dither=FLOYDSTEINBERG) on each input, the picture already
        decoded, and prints one line per input: pillow file=... mp=... median_ms=... mps=...
        median_cpu_ms=... (the processor time of the calls)
    peer_pillow.py save-png PALETTE.txt RAW WIDTH HEIGHT BPP REPEATS OUT.png [LEVEL]
        Times Image.save(OUT.png) of the raw picture (8-bit indices with the standard palette, or
        24-bit RGB, top row first) until the file is on disk (fsync), at Pillow's default zlib
        level or at LEVEL, and prints one line in bench_save's form.
"""
import os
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
        times, cpu = [], []
        for _ in range(repeats):
            t0, c0 = time.perf_counter(), time.thread_time()
            out = im.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)
            times.append(time.perf_counter() - t0)
            cpu.append(time.thread_time() - c0)
        # The result must really use the standard palette, or the comparison is meaningless.
        used = out.getpalette()[: 256 * 3]
        want = pal.getpalette()[: 256 * 3]
        if used != want:
            sys.exit("pillow: the quantized picture does not carry the standard palette")
        med = statistics.median(times)
        print(f"pillow file={path} width={im.width} height={im.height} runs={repeats} "
              f"median_ms={med * 1e3:.2f} best_ms={min(times) * 1e3:.2f} mps={mp / med:.2f} "
              f"median_cpu_ms={statistics.median(cpu) * 1e3:.2f}")


def save_png(palette_txt, raw, width, height, bpp, repeats, out, level):
    with open(raw, "rb") as f:
        data = f.read()
    if bpp == 8:
        im = Image.frombuffer("P", (width, height), data, "raw", "P", 0, 1)
        im.putpalette([c for rgb in load_palette(palette_txt) for c in rgb])
    else:
        im = Image.frombuffer("RGB", (width, height), data, "raw", "RGB", 0, 1)
    kwargs = {} if level is None else {"compress_level": level}
    times = []
    for _ in range(repeats):
        if os.path.exists(out):
            os.unlink(out)
        t0 = time.perf_counter()
        with open(out, "wb") as f:
            im.save(f, "PNG", **kwargs)
            f.flush()
            os.fsync(f.fileno())
        times.append(time.perf_counter() - t0)
    med = statistics.median(times)
    raw_bytes = width * height * bpp / 8
    who = "pillow-default-level" if level is None else f"pillow-level-{level}"
    print(f"{who:<28} png{bpp:<5} side={width} runs={repeats} median_ms={med * 1e3:.0f} "
          f"best_ms={min(times) * 1e3:.0f} MBps={raw_bytes / 1e6 / med:.1f} "
          f"file_bytes={os.path.getsize(out)} raw_bytes={raw_bytes:.0f}")
    os.unlink(out)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "palette-png":
        palette_png(sys.argv[2], sys.argv[3])
    elif len(sys.argv) in (9, 10) and sys.argv[1] == "save-png":
        save_png(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
                 int(sys.argv[7]), sys.argv[8], int(sys.argv[9]) if len(sys.argv) == 10 else None)
    elif len(sys.argv) >= 5 and sys.argv[1] == "quantize":
        quantize(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
