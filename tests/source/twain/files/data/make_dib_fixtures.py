#!/usr/bin/python3
# Writes the small hand-made bitmap fixtures of the TDib tests: good files
# in this folder, damaged ones in malformed/, each named for its fault.
# Pixel (x, y) of the colour fixtures is red x * 40 + 3, green y * 50 + 7,
# blue (x * 13 + y * 29) mod 256, so rows, columns and channels all differ.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def colour(x, y):
    return (x * 40 + 3) % 256, (y * 50 + 7) % 256, (x * 13 + y * 29) % 256


def stride(width, bits):
    return ((width * bits + 7) // 8 + 3) // 4 * 4


def info_header(width, height, bits, compression=0, colours_used=0, planes=1):
    image_size = stride(width, bits) * abs(height) if width > 0 else 0
    return struct.pack("<IiiHHIIiiII", 40, width, height, planes, bits, compression,
                       image_size & 0xFFFFFFFF, 2835, 3780, colours_used, 0)


def file_header(body_size, pixel_offset):
    return b"BM" + struct.pack("<IHHI", 14 + body_size, 0, 0, pixel_offset)


def bitmap_file(header, table, rows, pixel_offset=None):
    if pixel_offset is None:
        pixel_offset = 14 + len(header) + len(table)
    gap = b"\0" * max(0, pixel_offset - 14 - len(header) - len(table))
    body = header + table + gap + rows
    return file_header(len(body), pixel_offset) + body


def rgb_rows(width, height, bits=24, top_down=False):
    out = bytearray()
    order = range(height) if top_down else range(height - 1, -1, -1)
    for y in order:
        row = bytearray()
        for x in range(width):
            r, g, b = colour(x, y)
            row += bytes([b, g, r]) + (b"\x5a" if bits == 32 else b"")
        row += b"\0" * (stride(width, bits) - len(row))
        out += row
    return bytes(out)


def palette(count):
    # Entry i: blue i * 3, green 255 - i, red i * 7 (mod 256); reserved 0x77
    # so a reader that copies it shows up.
    return b"".join(bytes([(i * 3) % 256, (255 - i) % 256, (i * 7) % 256, 0x77]) for i in range(count))


def index_rows(width, height, bits, index, top_down=False):
    out = bytearray()
    order = range(height) if top_down else range(height - 1, -1, -1)
    for y in order:
        acc, filled, row = 0, 0, bytearray()
        for x in range(width):
            acc = (acc << bits) | index(x, y)
            filled += bits
            if filled == 8:
                row.append(acc)
                acc, filled = 0, 0
        if filled:
            row.append(acc << (8 - filled))
        row += b"\0" * (stride(width, bits) - len(row))
        out += row
    return bytes(out)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def good():
    write("rgb24_7x5.bmp", bitmap_file(info_header(7, 5, 24), b"", rgb_rows(7, 5)))
    write("rgb32_3x4_top_down.bmp",
          bitmap_file(info_header(3, -4, 32), b"", rgb_rows(3, 4, 32, top_down=True)))
    write("pal8_5x3.bmp", bitmap_file(info_header(5, 3, 8, colours_used=20), palette(20),
                                      index_rows(5, 3, 8, lambda x, y: (x * 3 + y * 5) % 20)))
    write("pal4_6x2.bmp", bitmap_file(info_header(6, 2, 4), palette(16),
                                      index_rows(6, 2, 4, lambda x, y: (x + 7 * y) % 16)))
    write("mono_9x2_gap.bmp", bitmap_file(info_header(9, 2, 1), palette(2),
                                          index_rows(9, 2, 1, lambda x, y: (x + y) % 3 == 0),
                                          pixel_offset=14 + 40 + 8 + 6))


def malformed():
    m = lambda name, data: write(os.path.join("malformed", name), data)
    rows = rgb_rows(7, 5)
    m("empty.bmp", b"")
    m("truncated_file_header.bmp", b"BM" + struct.pack("<I", 100) + b"\0\0")
    m("not_a_bitmap.bmp", b"PK" + bitmap_file(info_header(7, 5, 24), b"", rows)[2:])
    m("truncated_info_header.bmp", file_header(30, 54) + info_header(7, 5, 24)[:20])
    m("core_header.bmp", file_header(12, 26) + struct.pack("<IHHHH", 12, 7, 5, 1, 24) + rows)
    m("info_header_beyond_file.bmp", file_header(40, 200) + struct.pack("<I", 186) +
      info_header(7, 5, 24)[4:])
    m("zero_width.bmp", bitmap_file(info_header(0, 5, 24), b"", rows))
    m("negative_width.bmp", bitmap_file(info_header(-7, 5, 24), b"", rows))
    m("zero_height.bmp", bitmap_file(info_header(7, 0, 24), b"", rows))
    m("most_negative_height.bmp", bitmap_file(info_header(7, -2**31, 24), b"", rows))
    m("two_planes.bmp", bitmap_file(info_header(7, 5, 24, planes=2), b"", rows))
    m("bit_count_16.bmp", bitmap_file(info_header(7, 5, 16), b"", rows))
    m("rle8_compressed.bmp", bitmap_file(info_header(5, 3, 8, compression=1), palette(256),
                                         b"\x05\x01\x00\x00" * 3 + b"\x00\x01"))
    m("colour_table_too_large.bmp", bitmap_file(info_header(5, 3, 8, colours_used=257),
                                                palette(257), index_rows(5, 3, 8, lambda x, y: 1)))
    m("colour_table_beyond_file.bmp", file_header(40 + 64, 14 + 40 + 1024) +
      info_header(5, 3, 8) + palette(16))
    m("pixel_offset_inside_header.bmp", bitmap_file(info_header(7, 5, 24), b"", rows, pixel_offset=40))
    m("pixel_offset_beyond_file.bmp", bitmap_file(info_header(7, 5, 24), b"", rows)[:10] +
      struct.pack("<I", 0x7FFFFFF0) + bitmap_file(info_header(7, 5, 24), b"", rows)[14:])
    m("rows_beyond_file.bmp", bitmap_file(info_header(7, 5, 24), b"", rows[:-5]))
    m("width_overflow.bmp", bitmap_file(info_header(0x7FFFFFFF, 1, 32), b"", b"\0" * 64))
    # 16 pixels of 32 bits give 64-byte rows; 0x04000001 of them wrap a
    # 32-bit product round to 64, which the file holds.
    m("rows_times_stride_wraps.bmp", bitmap_file(info_header(16, 0x04000001, 32), b"", b"\0" * 64))
    m("true_colour_table_beyond_file.bmp",
      bitmap_file(info_header(7, 5, 24, colours_used=0x40000000), b"", rows))
    m("wider_than_a_bitmap.bmp", bitmap_file(info_header(0x8001, 1, 1), palette(2),
                                             b"\0" * stride(0x8001, 1)))


if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "malformed"), exist_ok=True)
    good()
    malformed()
