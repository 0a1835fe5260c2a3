#pragma once

// Pure rules shared by the engine, the randomiser and the editor, so that what is drawn is what
// is heard. Pitches are in semitones (0 = unshifted). Safe on any thread.

enum PatternMode { patternSeq = 0, patternUp, patternDown, patternPing, patternRand, numPatternModes };
enum SnapMode { snapFree = 0, snapSemi, snapMajor, snapMinor, snapPenta, snapOctaveFifth, snapOctave, numSnapModes };

// Quantises `pitch`, first confined to low … high, to the nearest note of the snap mode's scale
// inside the range (ties go to the lower note); the confined pitch when no note fits.
float snapPitch (float pitch, float low, float high, int mode);

// The snap mode actually used for a range: FREE when the range holds fewer than two of the
// mode's notes, so a tiny range does not pin the pitch to one note.
int effectiveSnapMode (float low, float high, int mode);

// Shaped glide progress for t in 0 … 1: curve -1 creeps then snaps in late, 0 is an S-curve,
// 1 leaves fast and lands softly. 0 at t = 0 and 1 at t = 1 for every curve.
float glideCurve (float t, float curve);

// The value (0 = low limit, 1 = high limit) the UP, DOWN and PING patterns give a step of a
// pattern of `numSteps` steps. Not clamped: indices past the pattern run past 0 … 1.
float patternStepValue (int index, int numSteps, int mode);
