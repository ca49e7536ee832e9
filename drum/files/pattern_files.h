// Pattern-set files (".ptn": the sequencer settings and all 16 patterns)
// and pattern files (".pat": one pattern), both text: lines of
// ";"-terminated fields (pattern_fields.h).
//
// Lines:
//   STEPNUMBER_MODE;64;order+1;swing;random auto;random per pattern;
//     graph shown;A left;B left;A right;B right;A top;B top;A bottom;B bottom;
//     fill attenuation;                               (pattern sets only)
//   PATTERN_NOTES_CHANNEL;T;pattern;length;in chain;T × (min;max;fill;)notes
//   PATTERN_NOTES_EX;pattern;length;in chain;8 × (min;max;fill;)notes
//   PATTERN_NOTES;pattern;length;in chain;notes      (read only, the oldest)
//   PATTERNS;END;                                    (ends reading; never written)
// A note record is step;note;hold;velocity;fill; for every note, step by
// step and within a step track by track. Old files (before a settings line
// with the random graph) have 4-field records without the fill in
// PATTERN_NOTES and PATTERN_NOTES_EX lines.
//
// Decisions where the format leaves a choice:
// - Note numbers. A record belongs to track i when its note is 36 + i. The
//   writer therefore always writes 36 + the track's index, whatever note
//   number the track currently plays under, so a file reloads into the same
//   tracks after the user changed a track's note (track note numbers are not
//   part of the file).
// - Lengths outside 1..64: a length above 64 plays all 64 steps (64); a
//   length of 0 or below, which is also what a damaged length field reads
//   as, gives the default length 16 rather than a one-step loop.
// - A line that announces more random-range triples than it carries: the
//   complete triples it does carry are read, the ranges it lacks keep their
//   reset value, and it has no notes (its note records would start beyond
//   its end). Nothing beyond the line's last field is read.
// - Records are only assigned to tracks in use: with 8 tracks, notes 44..51
//   are skipped, so tracks beyond the track count keep their reset state.
// - Swing and fill attenuation are held to 0..128 and the random graph's
//   rectangles to 0..1, the ranges of the editor's controls.
// Everything else is stored as read: velocities, holds, fills, density codes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {

// Largest pattern file read; larger files are refused unread.
inline constexpr size_t kMaxPatternFileSize = size_t{16} << 20;

// Reads a pattern set into the store: first "New Patterns" (newPatterns),
// then the file's lines until its end or an end line. PATTERN_NOTES_CHANNEL
// lines of more tracks than are in use are skipped.
void readPatternSet(PatternStore& store, TrackRandomRanges& trackRanges,
                    std::span<const uint8_t> file);

// Reads a pattern file into pattern `pattern` (0..15; others are ignored):
// the pattern is reset first (resetPattern), then every PATTERN_NOTES_CHANNEL
// and PATTERN_NOTES_EX line lands in it whatever pattern it names; its
// chain flag stays.
void readPattern(PatternStore& store, int pattern, std::span<const uint8_t> file);

// The settings line and 16 pattern lines: PATTERN_NOTES_EX with 8 tracks in
// use, PATTERN_NOTES_CHANNEL otherwise.
std::string writePatternSet(const PatternStore& store);

// One PATTERN_NOTES_CHANNEL line (also with 8 tracks); empty for a pattern
// outside 0..15.
std::string writePattern(const PatternStore& store, int pattern);

}  // namespace vemo::drum
