#!/usr/bin/env python3
"""Writes the small seed files of each fuzz target into fuzz/corpus/<target>/."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(ROOT, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(ROOT, target, name), "wb") as f:
        f.write(data)


def vertex_lines(s, t, n, p):
    return "%g %g\n%g %g %g\n%g %g %g\n" % (s, t, *n, *p)


def vertex_files():
    quad = [(0, 0, (0, 0, 0)), (1, 0, (100, 0, 0)), (0, 1, (0, 0, 100)), (1, 1, (100, 0, 100))]
    body = "".join(vertex_lines(s, t, (0, 1, 0), p) for s, t, p in quad)
    put("vertex", "quad.txt", "vertex file\n4\n" + body)
    put("vertex", "crlf.txt", ("vertex file\n4\n" + body).replace("\n", "\r\n"))
    put("vertex", "empty.txt", "nothing\n0\n")


def order_files():
    put("order", "two.txt", "order file\n2\n0 4\n1 4\n")
    put("order", "three.txt", "wheels\n3\n\n0 4\n1 4\n2 4\n")


def element_files():
    put("element", "four.txt", "element file\n4\n0\n1\n2\n3\n")
    put("element", "one-line.txt", "element file\n6 0 1 2 3 2 1\n")
    put("element", "empty.txt", "element file\n0\n")


def face(label, offsets, centre, normals, headings, radius, vertices):
    out = [label, " ".join("%g" % v for v in offsets), " ".join("%g" % v for v in centre)]
    for axis in range(3):
        out.append(" ".join("%g" % n[axis] for n in normals))
    out.append(" ".join("%d" % h for h in headings))
    out.append("%g" % radius)
    text = "\n".join(out) + "\n"
    for s, t, p in vertices:
        text += vertex_lines(s, t, (0, 1, 0), p)
    return text + "end of face\n\n"


def floor_face(x0, z0, size):
    verts = [(0, 0, (x0, 0, z0)), (1, 0, (x0 + size, 0, z0)),
             (1, 1, (x0 + size, 0, z0 + size)), (0, 1, (x0, 0, z0 + size))]
    half = size / 2
    normals = [(0, 1, 0), (0, 0, 1), (-1, 0, 0), (0, 0, -1), (1, 0, 0)]
    offsets = [0, -z0, x0 + size, z0 + size, -x0]
    return face("face", offsets, (x0 + half, 0, z0 + half), normals, (0, 0, 720, 360),
                half * 1.5, verts)


def mesh_files():
    group = "group\n2 4\n" + floor_face(0, 0, 1000) + floor_face(1000, 0, 1000) + "end\n\n\n"
    put("mesh", "one-group.txt", "mesh file\n1\n" + group)
    empty = "group\n0 4\nend\n\n\n"
    put("mesh", "two-groups.txt", "mesh file\n2\n" + group + empty)
    put("mesh", "five-vertices.txt", "mesh file\n1\ngroup\n1 5\n" +
        floor_face(0, 0, 10).replace("end of face", "0 0\n0 1 0\n5 0 5\nend of face") + "end\n\n\n")


def object_list_files():
    put("object_list", "scene.txt", "objects\n3\ntank\n0 1000 0 2000\nenemy\n1 50000 0 50000\n"
        "turret\n2 80000 0 8000\n")
    put("object_list", "unknown-type.txt", "objects\n2\n\nthing\n3 1 2 3\n\ntank\n0 5 5 5\n")
    put("object_list", "two-tanks.txt", "objects\n3\na\n0 1 1 1\nb\n2 2 2 2\nc\n0 3 3 3\n")


def bmp(width, height, bits=24, compression=0, size_image=0, palette=b"", pixels=None,
        masks=b"", info_size=40):
    row = ((width * bits + 31) // 32) * 4
    if pixels is None:
        pixels = bytes((i * 37) & 0xFF for i in range(row * abs(height)))
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression, size_image,
                       2835, 2835, len(palette) // 4, 0) + masks
    info += bytes(max(0, info_size - len(info)))
    off = 14 + len(info) + len(palette)
    head = struct.pack("<HIHHI", 0x4D42, off + len(pixels), 0, 0, off)
    return head + info + palette + pixels


def bmp_files():
    four_colours = bytes([0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0])
    put("bmp", "2x2.bmp", bmp(2, 2))
    put("bmp", "4x1-sized.bmp", bmp(4, 1, size_image=12))
    put("bmp", "top-down.bmp", bmp(2, -2))
    put("bmp", "8bit.bmp", bmp(2, 2, bits=8, palette=bytes(range(16))))
    put("bmp", "rle.bmp", bmp(2, 2, bits=8, compression=1, size_image=4,
                              palette=bytes(range(16)), pixels=b"\x02\x01\x00\x01"))
    put("bmp", "32bit.bmp", bmp(2, 2, bits=32))
    put("bmp", "32bit-masks-v5.bmp", bmp(2, -2, bits=32, compression=3, info_size=124,
                                         masks=struct.pack("<III", 0xFF, 0xFF00, 0xFF0000)))
    put("bmp", "16bit-555.bmp", bmp(3, 2, bits=16))
    put("bmp", "16bit-565.bmp", bmp(3, 2, bits=16, compression=3,
                                    masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
    put("bmp", "4bit.bmp", bmp(3, 2, bits=4, palette=four_colours))
    put("bmp", "1bit.bmp", bmp(9, 2, bits=1, palette=four_colours[:8]))
    # Counted runs, literal pixels, end of row, a jump, end of picture.
    put("bmp", "rle8-escapes.bmp", bmp(5, 3, bits=8, compression=1, palette=four_colours,
                                       pixels=bytes([5, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0,
                                                     0, 2, 2, 0, 3, 3, 0, 1])))
    put("bmp", "rle4.bmp", bmp(5, 2, bits=4, compression=2, palette=four_colours,
                               pixels=bytes([5, 0x12, 0, 0, 0, 3, 0x23, 0x10, 0, 1])))


def chunk(cid, body):
    pad = b"\x00" if len(body) % 2 else b""
    return cid + struct.pack("<I", len(body)) + body + pad


SUBFORMAT_TAIL = bytes([0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def wav(fmt_size=16, extra=b"", channels=1, bits=16, samples=8, tag=1, sub_tag=None,
        riff_size=None):
    rate = 11025
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 0xFFFE if sub_tag else tag, channels, rate, rate * block, block,
                      bits)
    if sub_tag:
        fmt += struct.pack("<HHII", 22, bits, 4, sub_tag) + SUBFORMAT_TAIL
    elif fmt_size == 18:
        fmt += b"\x00\x00"
    data = bytes((i * 29) & 0xFF for i in range(samples * block))
    body = b"WAVE" + extra + chunk(b"fmt ", fmt) + chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body) if riff_size is None else riff_size) + body


def wave_files():
    put("wave", "pcm16.wav", wav())
    put("wave", "fmt18-stereo.wav", wav(fmt_size=18, channels=2))
    put("wave", "list-first.wav", wav(extra=chunk(b"LIST", b"INFOISFT" + struct.pack("<I", 3) + b"ab\x00\x00")))
    put("wave", "8bit-odd.wav", wav(bits=8, samples=5))
    put("wave", "pcm24.wav", wav(bits=24, channels=2, samples=3))
    put("wave", "pcm32.wav", wav(bits=32, samples=3))
    put("wave", "float32.wav", wav(tag=3, bits=32, samples=3))
    put("wave", "float64.wav", wav(tag=3, bits=64, samples=2))
    put("wave", "extensible-pcm24.wav", wav(sub_tag=1, bits=24, channels=2, samples=2))
    put("wave", "extensible-float.wav", wav(sub_tag=3, bits=32, samples=2))
    put("wave", "riff-size-0.wav", wav(riff_size=0))
    put("wave", "a-law.wav", wav(tag=6, bits=8, samples=4))


def game_files():
    # The game's own small files, as the data generator writes them.
    data = os.path.join(os.path.dirname(ROOT), "..", "data")
    picks = {"mesh": ["obj/tank/stank/tank1box.txt"],
             "order": ["obj/tank/stank/wheel_o.txt", "obj/turret/turret1_o1.txt"],
             "element": ["obj/tank/stank/wheel_e0.txt"],
             "object_list": ["obj-list/obj-list.txt", "obj-list/demolist.txt"]}
    for target, paths in picks.items():
        for path in paths:
            full = os.path.join(data, path)
            if os.path.exists(full):
                with open(full, "rb") as f:
                    put(target, "game-" + path.replace("/", "-"), f.read())


for make in (game_files, vertex_files, order_files, element_files, mesh_files, object_list_files, bmp_files,
             wave_files):
    make()
