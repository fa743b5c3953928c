/*
 * Finds a note value's words in a table, the denominator choosing the row and the variant the
 * column, and translates them on each call.
 */
#include "NoteValueWords.h"

#include <QCoreApplication>

namespace {

// Whole to thirty-second notes, each plain, dotted and triplet.
constexpr const char* Words[6][3] = {
    {QT_TRANSLATE_NOOP("NoteValue", "whole note"), QT_TRANSLATE_NOOP("NoteValue", "dotted whole"),
     QT_TRANSLATE_NOOP("NoteValue", "whole note triplet")},
    {QT_TRANSLATE_NOOP("NoteValue", "half note"), QT_TRANSLATE_NOOP("NoteValue", "dotted half"),
     QT_TRANSLATE_NOOP("NoteValue", "half note triplet")},
    {QT_TRANSLATE_NOOP("NoteValue", "quarter note"),
     QT_TRANSLATE_NOOP("NoteValue", "dotted quarter"),
     QT_TRANSLATE_NOOP("NoteValue", "quarter note triplet")},
    {QT_TRANSLATE_NOOP("NoteValue", "eighth note"), QT_TRANSLATE_NOOP("NoteValue", "dotted eighth"),
     QT_TRANSLATE_NOOP("NoteValue", "eighth note triplet")},
    {QT_TRANSLATE_NOOP("NoteValue", "sixteenth note"),
     QT_TRANSLATE_NOOP("NoteValue", "dotted sixteenth"),
     QT_TRANSLATE_NOOP("NoteValue", "sixteenth note triplet")},
    {QT_TRANSLATE_NOOP("NoteValue", "thirty-second note"),
     QT_TRANSLATE_NOOP("NoteValue", "dotted thirty-second"),
     QT_TRANSLATE_NOOP("NoteValue", "thirty-second note triplet")},
};

} // namespace

QString NoteValueWords(const NoteDelay& delay) {
    // The denominators 1, 2, 4, ... 32 are the powers of two 0 to 5.
    int row = 0;
    // Denominator 8 stops at row 3, as 1 << 3 is 8. One between two powers takes the next row up,
    // so 6 also gives 3; above 32 the row stays at 5, the table's last.
    while ((1 << row) < delay.denominator && row < 5)
        ++row;
    // The variant must be 0, 1 or 2, in the column order plain, dotted, triplet.
    return QCoreApplication::translate("NoteValue", Words[row][delay.variant]);
}
