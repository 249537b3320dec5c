#!/usr/bin/env python3
"""Writes Walk.c3d: one gait cycle of a made-up walker (100 frames at 100 Hz, float storage,
Intel), whose 28 trajectories are the origin (O), anterior (A), lateral (L) and proximal (P)
points of seven segments: pelvis, femurs, tibiae and feet. Run it in this folder."""
import math
import struct

RATE = 100.0
FRAMES = 101
SEGMENTS = ["PEL", "LFE", "RFE", "LTI", "RTI", "LFO", "RFO"]
LABELS = [s + c for s in SEGMENTS for c in "OALP"]


def rot_y(a, v):
    c, s = math.cos(a), math.sin(a)
    return (c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2])


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(k, v):
    return tuple(k * x for x in v)


def frame_points(t):
    pelvis = (1200.0 * t, 0.0, 900.0)
    points = {}
    points["PEL"] = (pelvis, (1, 0, 0), (0, 1, 0), (0, 0, 1), 120.0)
    for side, sign, phase in (("L", 1.0, 0.0), ("R", -1.0, 0.5)):
        p = 2 * math.pi * (t + phase)
        hip_angle = math.radians(-25.0 * math.cos(p))  # flexion swings the knee forward
        knee_angle = math.radians(30.0 * (1 - math.cos(p)) / 2 + 5.0)
        foot_angle = math.radians(10.0 * math.sin(p))
        hip = add(pelvis, (0.0, 80.0 * sign, -70.0))
        down = rot_y(hip_angle, (0, 0, -1))
        knee = add(hip, scale(420.0, down))
        shank = hip_angle - knee_angle
        ankle = add(knee, scale(400.0, rot_y(shank, (0, 0, -1))))
        foot = shank + foot_angle
        points[side + "FE"] = (knee, rot_y(hip_angle, (1, 0, 0)), (0, 1, 0),
                               rot_y(hip_angle, (0, 0, 1)), 420.0)
        points[side + "TI"] = (ankle, rot_y(shank, (1, 0, 0)), (0, 1, 0),
                               rot_y(shank, (0, 0, 1)), 400.0)
        points[side + "FO"] = (ankle, rot_y(foot, (1, 0, 0)), (0, 1, 0),
                               rot_y(foot, (0, 0, 1)), 200.0)
    out = []
    for s in SEGMENTS:
        o, a, l, pr, length = points[s]
        out += [o, add(o, scale(100.0, a)), add(o, scale(100.0, l)), add(o, scale(length, pr))]
    return out


def param(group, name, ptype, dims, data, desc=b""):
    body = struct.pack("<bb", len(name), group) + name
    rest = struct.pack("<bB", ptype, len(dims)) + bytes(dims) + data + bytes([len(desc)]) + desc
    return body + struct.pack("<h", len(rest) + 2) + rest


def group(gid, name, desc=b""):
    rest = bytes([len(desc)]) + desc
    return struct.pack("<bb", len(name), -gid) + name + struct.pack("<h", len(rest) + 2) + rest


def strings(values, width=None):
    width = width or max(len(v) for v in values)
    return [width, len(values)], b"".join(v.ljust(width).encode() for v in values)


records = [group(1, b"POINT"), group(2, b"ANALOG"), group(3, b"SUBJECTS")]
records.append(param(1, b"USED", 2, [], struct.pack("<h", len(LABELS))))
records.append(param(1, b"SCALE", 4, [], struct.pack("<f", -1.0)))
records.append(param(1, b"RATE", 4, [], struct.pack("<f", RATE)))
records.append(param(1, b"DATA_START", 2, [], struct.pack("<h", 4)))
records.append(param(1, b"FRAMES", 2, [], struct.pack("<h", FRAMES)))
dims, data = strings(LABELS, 4)
records.append(param(1, b"LABELS", -1, dims, data))
dims, data = strings(["mm"], 4)
records.append(param(1, b"UNITS", -1, [4], data))
records.append(param(2, b"USED", 2, [], struct.pack("<h", 0)))
records.append(param(2, b"RATE", 4, [], struct.pack("<f", RATE)))
dims, data = strings(["Jane"], 4)
records.append(param(3, b"NAMES", -1, dims, data))
records.append(param(3, b"USES_PREFIXES", 2, [], struct.pack("<h", 0)))
params = struct.pack("<BBBB", 1, 0x50, 2, 84) + b"".join(records)
# The last record's offset points at the zero name-length byte that ends the section.
params += b"\x00\x00"
params = params.ljust(1024, b"\x00")

header = bytearray(512)
struct.pack_into("<BB", header, 0, 2, 0x50)
struct.pack_into("<hhhhh", header, 2, len(LABELS), 0, 1, FRAMES, 10)
struct.pack_into("<f", header, 12, -1.0)
struct.pack_into("<hh", header, 16, 4, 1)
struct.pack_into("<f", header, 20, RATE)
struct.pack_into("<h", header, 298, 12345)

frames = bytearray()
for f in range(FRAMES):
    for x, y, z in frame_points(f / (FRAMES - 1)):
        frames += struct.pack("<ffff", x, y, z, 0.0)

with open("Walk.c3d", "wb") as out:
    out.write(bytes(header) + params + bytes(frames))
