#!/usr/bin/env python3
"""Helpers of compare_h2cli.sh.

  h2cli_song.py CONTENT_FOLDER BARS TRIM_DB
      prints a Hydrogen song equal to the groove compare_h2cli.sh writes:
      the tracks of CONTENT_FOLDER/Drum Kits/Default.drs (sample, level plus
      TRIM_DB, pan, choke, level velocity), each on every 16th step at
      velocity 127, one pattern of 4/4 repeated BARS times at 120 BPM.
  h2cli_song.py --compare OURS.wav THEIRS.wav
      prints length, level per channel and the difference of two 16-bit
      renders and exits 1 when they are not alike.
"""
import array
import math
import os
import struct
import sys
import wave
from xml.sax.saxutils import escape

KIT_HEADER = 32
KIT_RECORD = 432
PATH_FIELD = 256
# Kit record values (drum/files/kit_file.h).
LEVEL, PAN, TUNE, LEVEL_VELOCITY, DECAY, MUTE, CHOKE = 0, 1, 4, 5, 7, 12, 13
TICKS_PER_BAR = 192  # Hydrogen: 48 ticks per quarter note


def kit_tracks(content):
    data = open(os.path.join(content, "Drum Kits", "Default.drs"), "rb").read()
    size, count = struct.unpack_from("<Ii", data, 0)
    if size != len(data) or not 0 < count <= 16 or len(data) < KIT_HEADER + count * KIT_RECORD:
        sys.exit("h2cli_song: Drum Kits/Default.drs is not a kit file of the current layout")
    first = len(data) - count * KIT_RECORD
    tracks = []
    for t in range(count):
        record = data[first + t * KIT_RECORD:first + (t + 1) * KIT_RECORD]
        stored = record[:PATH_FIELD].split(b"\0", 1)[0].decode("latin-1")
        values = struct.unpack_from("<44f", record, PATH_FIELD)
        # "\Samples\Kick.wav" is relative to the application folder.
        path = os.path.join(content, *[p for p in stored.split("\\") if p])
        if values[TUNE] != 0.0 or values[DECAY] != 1.0 or values[MUTE] != 0.0:
            sys.exit("h2cli_song: track %d is tuned, decays or is muted; no equal song" % t)
        tracks.append((path, values))
    return tracks


def hydrogen_pan(knob):
    """Hydrogen's pan (-1..1, ratio straight polygonal law: the louder side at
    1, the other at 1 - |pan|) giving the channel gains of our pan knob."""
    knob = min(max(knob, 0.0), 1.0)
    if knob <= 0.5:
        quiet = knob if knob <= 0.25 else 3.0 * knob - 0.5
        return quiet - 1.0
    quiet = 1.0 - knob if knob >= 0.75 else 2.5 - 3.0 * knob
    return 1.0 - quiet


def song(content, bars, trim):
    tracks = kit_tracks(content)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<song>", " <version>1.2.0</version>",
           " <bpm>120</bpm>", " <volume>1</volume>", " <metronomeVolume>0</metronomeVolume>",
           " <name>Bench</name>", " <loopEnabled>false</loopEnabled>",
           " <patternModeMode>true</patternModeMode>", " <mode>song</mode>",
           " <pan_law_type>RATIO_STRAIGHT_POLYGONAL</pan_law_type>",
           " <pan_law_k_norm>1.33333</pan_law_k_norm>", " <humanize_time>0</humanize_time>",
           " <humanize_velocity>0</humanize_velocity>", " <swing_factor>0</swing_factor>",
           " <componentList>", "  <drumkitComponent><id>0</id><name>Main</name>"
           "<volume>1</volume></drumkitComponent>", " </componentList>", " <instrumentList>"]
    velocities = []
    for t, (path, values) in enumerate(tracks):
        # Our track gain is 200^level / 100; a note's gain (1 - lv) + velocity * lv / 128.
        volume = 200.0 ** values[LEVEL] / 100.0 * 10.0 ** (trim / 20.0)
        lv = values[LEVEL_VELOCITY]
        velocities.append(min(1.0, (1.0 - lv) + 127 * lv / 128.0))
        out += ["  <instrument>", "   <id>%d</id>" % t,
                "   <name>%s</name>" % escape(os.path.basename(path)[:-4]),
                "   <volume>%.6f</volume>" % volume, "   <isMuted>false</isMuted>",
                "   <isSoloed>false</isSoloed>", "   <pan>%.6f</pan>" % hydrogen_pan(values[PAN]),
                "   <gain>1</gain>", "   <applyVelocity>true</applyVelocity>",
                "   <filterActive>false</filterActive>", "   <filterCutoff>1</filterCutoff>",
                "   <filterResonance>0</filterResonance>",
                "   <FX1Level>0</FX1Level><FX2Level>0</FX2Level><FX3Level>0</FX3Level>"
                "<FX4Level>0</FX4Level>",
                "   <Attack>0</Attack>", "   <Decay>0</Decay>", "   <Sustain>1</Sustain>",
                "   <Release>1000</Release>", "   <pitchOffset>0</pitchOffset>",
                "   <randomPitchFactor>0</randomPitchFactor>",
                "   <muteGroup>%d</muteGroup>" % (0 if values[CHOKE] != 0.0 else -1),
                "   <isStopNote>true</isStopNote>",
                "   <sampleSelectionAlgo>VELOCITY</sampleSelectionAlgo>",
                "   <midiOutChannel>-1</midiOutChannel>", "   <midiOutNote>%d</midiOutNote>" % (36 + t),
                "   <isHihat>-1</isHihat>", "   <lower_cc>0</lower_cc>",
                "   <higher_cc>127</higher_cc>", "   <instrumentComponent>",
                "    <component_id>0</component_id>", "    <gain>1</gain>", "    <layer>",
                "     <filename>%s</filename>" % escape(path), "     <ismodified>false</ismodified>",
                "     <smode>forward</smode>", "     <startframe>0</startframe>",
                "     <loopframe>0</loopframe>", "     <loops>0</loops>",
                "     <endframe>0</endframe>", "     <userubber>0</userubber>",
                "     <rubberdivider>1</rubberdivider>", "     <rubberCsettings>4</rubberCsettings>",
                "     <rubberPitch>1</rubberPitch>", "     <min>0</min>", "     <max>1</max>",
                "     <gain>1</gain>", "     <pitch>0</pitch>", "    </layer>",
                "   </instrumentComponent>", "  </instrument>"]
    out += [" </instrumentList>", " <patternList>", "  <pattern>", "   <name>Bench</name>",
            "   <category></category>", "   <size>%d</size>" % TICKS_PER_BAR,
            "   <denominator>4</denominator>", "   <noteList>"]
    for step in range(16):
        for t in range(len(tracks)):
            out.append("    <note><position>%d</position><leadlag>0</leadlag>"
                       "<velocity>%.6f</velocity><pan>0</pan><pitch>0</pitch>"
                       "<probability>1</probability><key>C0</key><length>-1</length>"
                       "<instrument>%d</instrument><note_off>false</note_off></note>"
                       % (step * TICKS_PER_BAR // 16, velocities[t], t))
    out += ["   </noteList>", "  </pattern>", " </patternList>", " <virtualPatternList/>",
            " <patternSequence>"]
    out += ["  <group><patternID>Bench</patternID></group>"] * bars
    out += [" </patternSequence>", "</song>"]
    return "\n".join(out) + "\n"


def read16(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            sys.exit("h2cli_song: %s is not 16-bit stereo" % path)
        frames = array.array("h", w.readframes(w.getnframes()))
        return w.getframerate(), frames


def describe(name, rate, samples, first, frames):
    """Level of each channel over frames [first, frames)."""
    level = []
    for c in range(2):
        channel = samples[2 * first + c:2 * frames:2]
        rms = math.sqrt(sum(x * x for x in channel) / max(1, frames - first)) / 32768.0
        level.append(20 * math.log10(max(rms, 1e-9)))
    peak = max(abs(x) for x in samples) / 32768.0
    print("  %-6s %8d frames (%.3f s); from %.0f s to %.3f s: rms L %.2f dB  R %.2f dB;"
          " peak %.3f" % (name, len(samples) // 2, len(samples) / 2 / rate, first / rate,
                          frames / rate, level[0], level[1], peak))
    return level


def compare(ours, theirs):
    rate_a, a = read16(ours)
    rate_b, b = read16(theirs)
    fa, fb = len(a) // 2, len(b) // 2
    # From the second bar (2 s at 120 BPM) on: our machine fades its voices
    # in when it starts, so its very first hits are quieter by design.
    first = 2 * rate_a
    common = min(fa, fb)
    if rate_a != rate_b or common < 2 * first:
        sys.exit("compare_h2cli: the renders differ in rate or are shorter than two bars")
    print("the two renders:")
    la = describe("ours", rate_a, a, first, common)
    lb = describe("h2cli", rate_b, b, first, common)
    # Ours ends with the last bar; h2cli goes on until its last notes end
    # (at most 3 s more).
    # Levels: each track alone agrees within 0.05 dB; together they differ
    # by up to 1.5 dB because the two retrigger a sounding sample
    # differently (ours fades the old sound out before the new one starts,
    # Hydrogen starts the new one at once and releases the old beside it).
    alike = 0 <= fb - fa <= 3 * rate_a and all(abs(x - y) <= 2.0 for x, y in zip(la, lb))
    if not alike:
        print("compare_h2cli: the renders are not alike", file=sys.stderr)
        sys.exit(1)
    print("  alike: h2cli 0..3 s longer (its tail), channel levels within 2 dB")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--compare":
        compare(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4:
        sys.stdout.write(song(sys.argv[1], int(sys.argv[2]), float(sys.argv[3])))
    else:
        sys.exit(__doc__)
