#pragma once

// The length of a note at a tempo, the one rule behind the beat length and every note delay.
struct NoteLength {
    long double exactMs; // one quotient in extended precision
    long double wholeMs; // whole milliseconds, truncated toward zero straight from the quotient
};

// A note that lasts numerator/denominator beats at tempo beats per minute: the beat itself is
// 1/1, a whole note 4/1, a dotted eighth 3/4.
NoteLength NoteLengthAt(double tempo, int numerator, int denominator);
