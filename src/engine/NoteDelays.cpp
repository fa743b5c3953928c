#include "NoteDelays.h"

#include "NoteLength.h"

namespace {

struct NoteValue {
    const char* labels[3]; // plain, dotted, triplet
    int denominator;
};

constexpr NoteValue Notes[] = {
    {{"1/1", "1/1.", "1/1T"}, 1},     {{"1/2", "1/2.", "1/2T"}, 2},
    {{"1/4", "1/4.", "1/4T"}, 4},     {{"1/8", "1/8.", "1/8T"}, 8},
    {{"1/16", "1/16.", "1/16T"}, 16}, {{"1/32", "1/32.", "1/32T"}, 32},
};

// Dotted is 3/2 and triplet 2/3 of the plain length, kept as integer ratios so that each
// delay is one quotient, like the beat length itself. A whole note lasts four beats.
constexpr int FactorNumerator[] = {1, 3, 2};
constexpr int FactorDenominator[] = {1, 2, 3};

} // namespace

std::array<NoteDelay, 18> NoteDelays(double tempo) {
    std::array<NoteDelay, 18> delays{};
    std::size_t i = 0;
    for (const NoteValue& note : Notes) {
        for (int variant = 0; variant < 3; ++variant) {
            const NoteLength length = NoteLengthAt(tempo, 4 * FactorNumerator[variant],
                                                   note.denominator * FactorDenominator[variant]);
            delays[i++] = {note.labels[variant], note.denominator,
                           static_cast<NoteDelay::Variant>(variant),
                           static_cast<std::int64_t>(length.wholeMs),
                           static_cast<double>(1000.0L / length.exactMs)};
        }
    }
    return delays;
}
