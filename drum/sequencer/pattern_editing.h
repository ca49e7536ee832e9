// Whole-track and whole-pattern edits of the selected pattern: the track
// menu (reset, clean, copy and paste, measure duplication) and rotation.
// A page is the 16 steps 16p..16p+15 the editor shows; a measure is four
// steps. Tracks outside the tracks in use and pages outside 0..3 are ignored.
#pragma once

#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {

inline constexpr int kStepsPerPage = 16;
inline constexpr int kPages = kStepsPerPattern / kStepsPerPage;

// "Reset" and "Clean" of a track's row menu, on the selected pattern.
void resetTrack(PatternStore& store, int track);
void cleanTrack(PatternStore& store, int track);

// "Duplicate Measure 1": the page's first measure copied over its other three.
void duplicateFirstMeasure(PatternStore& store, int track, int page);
// "Duplicate Measures 1+2": the page's first half copied over its second half.
void duplicateFirstTwoMeasures(PatternStore& store, int track, int page);

// Rotation of the selected pattern's steps 0..length-1, all tracks in use:
// left moves step 0 to the end, right moves the last step to 0.
void rotateLeft(PatternStore& store);
void rotateRight(PatternStore& store);

// "Copy" remembers a track, "Paste" copies it over another (copyTrack).
class TrackClipboard {
 public:
  void copy(const PatternStore& store, int track);
  // False when nothing was copied.
  bool paste(PatternStore& store, TrackRandomRanges& trackRanges, int track) const;
  int source() const { return source_; }

 private:
  int source_ = -1;
};

}  // namespace vemo::drum
