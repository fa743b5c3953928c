#pragma once

class QLocale;

// Puts the texts that the program adds to its captions (accessible names, tooltips, the readout,
// the spoken news) into the language of locale, from the translations built into the program;
// English, the texts' own language, where none matches. The captions and the help text are the
// same in every language. With a translation of ours, Qt's own texts in the same language (from
// translations/ beside the executable, else from Qt's folder). Once at start; a test may switch
// back and forth.
void UseTranslation(const QLocale& locale);

// Goes up at every UseTranslation: texts made in the user's language and kept for reuse are
// stale once it has changed.
int TranslationGeneration();
