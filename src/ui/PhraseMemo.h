#pragma once

#include "Translation.h"

#include <QHash>
#include <QString>

// Phrases in the user's language made so far, by what they were made from. A tap says a few
// phrases whose translation has plural forms, and the translator's look-up of those costs
// several times the rest of the phrase; the same numbers come back tap after tap. Kept until
// the language changes.
template <typename Key> class PhraseMemo {
public:
    template <typename Make> QString phrase(const Key& key, Make make) {
        if (generation_ != TranslationGeneration() || phrases_.size() > MaxPhrases) {
            phrases_.clear();
            generation_ = TranslationGeneration();
        }
        auto found = phrases_.constFind(key);
        if (found == phrases_.constEnd())
            found = phrases_.insert(key, make());
        return *found;
    }

private:
    static constexpr qsizetype MaxPhrases = 4096;
    QHash<Key, QString> phrases_;
    int generation_ = -1;
};
