#!/usr/bin/python3
# Writes the small hand-made TIFF fixtures of the CTiffHeader tests: good
# files in this folder, damaged ones in malformed/, each named for its fault.
# Sample values are (row * 37 + column * 11 + sample * 71) mod 256, so rows,
# columns and samples all differ.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SHORT, LONG, RATIONAL = 3, 4, 5


def pixels(width, height, samples, bytes_per_sample=1):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            for s in range(samples):
                v = (y * 37 + x * 11 + s * 71) % 256
                row += bytes([v] * bytes_per_sample)
        rows.append(bytes(row))
    return rows


def tiff(width, height, samples, bits=8, rows_per_strip=None, resolution=(300, 1), unit=2,
         compression=1, next_ifd=0, overrides=None, extra=b""):
    """Image data first, then the value area, then the directory."""
    bytes_per_sample = bits // 8 if bits >= 8 else 1
    rows = pixels(width, height, samples, bytes_per_sample)
    rows_per_strip = rows_per_strip or height
    out = bytearray(b"II*\0" + b"\0\0\0\0")
    strip_offsets = []
    for first in range(0, height, rows_per_strip):
        strip_offsets.append(len(out))
        for r in rows[first:first + rows_per_strip]:
            out += r
    out += extra
    if len(out) % 2:
        out += b"\0"
    entries = {}

    def value_area(data):
        nonlocal out
        offset = len(out)
        out += data
        if len(out) % 2:
            out += b"\0"
        return offset

    entries[256] = (LONG, 1, width)
    entries[257] = (LONG, 1, height)
    if samples > 2:
        entries[258] = (SHORT, samples, value_area(struct.pack("<%dH" % samples, *([bits] * samples))))
    else:
        entries[258] = (SHORT, samples, struct.unpack("<I", struct.pack("<%dH" % samples, *([bits] * samples)) + b"\0\0" * (2 - samples))[0])
    entries[259] = (SHORT, 1, compression)
    entries[262] = (SHORT, 1, 5 if samples == 4 else (2 if samples >= 3 else 1))
    if len(strip_offsets) == 1:
        entries[273] = (LONG, 1, strip_offsets[0])
    else:
        entries[273] = (LONG, len(strip_offsets), value_area(struct.pack("<%dI" % len(strip_offsets), *strip_offsets)))
    counts = [len(b"".join(rows[f:f + rows_per_strip])) for f in range(0, height, rows_per_strip)]
    if len(counts) == 1:
        entries[279] = (LONG, 1, counts[0])
    else:
        entries[279] = (LONG, len(counts), value_area(struct.pack("<%dI" % len(counts), *counts)))
    entries[277] = (SHORT, 1, samples)
    entries[278] = (LONG, 1, rows_per_strip)
    entries[282] = (RATIONAL, 1, value_area(struct.pack("<II", *resolution)))
    entries[283] = (RATIONAL, 1, value_area(struct.pack("<II", *resolution)))
    entries[296] = (SHORT, 1, unit)
    for tag, entry in (overrides or {}).items():
        if entry is None:
            entries.pop(tag, None)
        else:
            entries[tag] = entry
    ifd = len(out)
    out[4:8] = struct.pack("<I", ifd)
    out += struct.pack("<H", len(entries))
    for tag in sorted(entries):
        kind, count, value = entries[tag]
        out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", next_ifd)
    return bytes(out)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(os.path.join(HERE, "malformed"), exist_ok=True)
    write("gray_7x5_one_strip.tif", tiff(7, 5, 1))
    write("rgb_7x5_three_strips_cm.tif", tiff(7, 5, 3, rows_per_strip=2, resolution=(11811, 100), unit=3))
    write("cmyk_3x2.tif", tiff(3, 2, 4))
    write("two_16bit_samples_3x1.tif", tiff(3, 1, 2, bits=16))

    good = tiff(7, 5, 1)
    write("malformed/truncated_header.tif", good[:5])
    write("malformed/big_endian.tif", b"MM" + good[2:])
    write("malformed/directory_beyond_file.tif", good[:4] + struct.pack("<I", len(good) + 100) + good[8:])
    write("malformed/truncated_directory.tif", good[:-10])
    write("malformed/strip_count_beyond_file.tif", tiff(7, 5, 1, overrides={273: (LONG, 60000, 40)}))
    write("malformed/strip_offset_beyond_file.tif", tiff(7, 5, 1, overrides={273: (LONG, 1, 900000)}))
    write("malformed/strip_rows_beyond_file.tif", tiff(7, 5, 1, overrides={273: (LONG, 1, 190)}))
    write("malformed/zero_rows_per_strip.tif", tiff(7, 5, 1, rows_per_strip=2, overrides={278: (LONG, 1, 0)}))
    write("malformed/too_few_strips.tif", tiff(7, 5, 1, rows_per_strip=2, overrides={278: (LONG, 1, 1)}))
    write("malformed/width_overflow.tif", tiff(7, 5, 3, overrides={256: (LONG, 1, 0xFFFFFFFF)}))
    write("malformed/compressed.tif", tiff(7, 5, 1, compression=5))
    write("malformed/second_directory.tif", tiff(7, 5, 1, next_ifd=8))
    write("malformed/no_strip_offsets.tif", tiff(7, 5, 1, overrides={273: None}))
    write("malformed/resolution_beyond_file.tif", tiff(7, 5, 1, overrides={282: (RATIONAL, 1, 0xFFFFFFF0)}))


if __name__ == "__main__":
    main()
