#pragma once

#include "NoteDelays.h"

#include <QString>

// A note value as a musician says it, in the user's language: "quarter note", "dotted quarter",
// "eighth note triplet" (the tooltip's "1/4", "1/4." and "1/8T" are read out as slashes).
QString NoteValueWords(const NoteDelay& delay);
