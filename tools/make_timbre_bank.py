#!/usr/bin/python3
"""Writes resources/timbre.dat, the AdLib driver's bank of 256 timbres.

Record i (13 bytes) is timbre i: 0..127 General MIDI programs, 128 + key the
percussion keys. Layout: SAVEK mod/car (0x20), Level mod/car (0x40),
Env1 mod/car (0x60), Env2 mod/car (0x80), Wave mod/car (0xE0), Feedback
(0xC0), Transpose (signed), Velocity (signed).

A few records are fixed values the driver has always shipped with; the rest
come from the GENMIDI lump of Freedoom (BSD licence, see
resources/timbre-bank-license.md), Debian package "freedoom":

    tools/make_timbre_bank.py [/usr/share/games/doom/freedoom2.wad] [out]
"""
import struct
import sys

FIXED = {
    0: "21 21 8F 06 F2 F2 45 76 00 00 08 00 00",
    1: "31 21 4B 00 F2 F2 54 56 00 00 08 00 00",
    127: "00 00 00 00 F3 F6 F0 C9 00 02 0E 00 00",
    164: "00 00 00 00 FC FA 05 17 02 00 0E 34 00",
}
DEFAULT_DRUM = "10 11 44 00 F8 F3 77 06 02 00 08 23 00"
for t in list(range(128, 164)) + list(range(215, 256)):
    FIXED[t] = DEFAULT_DRUM

GENMIDI_FIRST_DRUM_KEY = 35  # GENMIDI instruments 128..174 are keys 35..81
GENMIDI_DRUMS = 47
FLAG_FIXED_NOTE = 1


def read_genmidi(wad_path):
    wad = open(wad_path, "rb").read()
    count, directory = struct.unpack_from("<ii", wad, 4)
    for i in range(count):
        offset, size, name = struct.unpack_from("<ii8s", wad, directory + 16 * i)
        if name.rstrip(b"\0") == b"GENMIDI":
            lump = wad[offset:offset + size]
            if lump[:8] != b"#OPL_II#" or len(lump) < 8 + 175 * 36:
                sys.exit("GENMIDI lump is malformed")
            return lump
    sys.exit("no GENMIDI lump in " + wad_path)


def signed_byte(v):
    return max(-128, min(127, v)) & 0xFF


def record_from_genmidi(lump, index, key=None):
    """The first voice of a GENMIDI instrument as a 13-byte timbre."""
    flags, _fine, fixed_note = struct.unpack_from("<HBB", lump, 8 + 36 * index)
    v = lump[8 + 36 * index + 4: 8 + 36 * index + 20]
    m_char, m_att, m_sus, m_wave, m_ksl, m_lvl, fb = v[0:7]
    c_char, c_att, c_sus, c_wave, c_ksl, c_lvl = v[7:13]
    (offset,) = struct.unpack_from("<h", v, 14)
    if key is None:
        transpose = offset  # relative to the piano, which plays untransposed
    elif flags & FLAG_FIXED_NOTE:
        transpose = fixed_note  # drums: the note actually played
    else:
        transpose = key + offset
    return bytes([
        m_char, c_char,
        (m_ksl & 0xC0) | (m_lvl & 0x3F), (c_ksl & 0xC0) | (c_lvl & 0x3F),
        m_att, c_att, m_sus, c_sus, m_wave & 7, c_wave & 7,
        fb & 0x0F, signed_byte(transpose), 0,
    ])


def main():
    wad = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/games/doom/freedoom2.wad"
    out = sys.argv[2] if len(sys.argv) > 2 else "resources/timbre.dat"
    lump = read_genmidi(wad)
    bank = bytearray()
    for t in range(256):
        if t in FIXED:
            rec = bytes.fromhex(FIXED[t])
        elif t < 128:
            rec = record_from_genmidi(lump, t)
        else:
            key = t - 128
            gm = key - GENMIDI_FIRST_DRUM_KEY
            if 0 <= gm < GENMIDI_DRUMS:
                rec = record_from_genmidi(lump, 128 + gm, key)
            else:
                rec = bytes.fromhex(DEFAULT_DRUM)  # keys the bank has no drum for
        assert len(rec) == 13
        bank += rec
    assert len(bank) == 3328
    open(out, "wb").write(bank)


if __name__ == "__main__":
    main()
