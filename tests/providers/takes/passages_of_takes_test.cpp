/*
 * Checks how a list of takes becomes a list of passages, by comparing one table of takes with one
 * expected list in French. The takes are built in memory, so no store or audio file is involved.
 */
#include "providers/takes/passages_of_takes.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The id joins both strings, which keeps takes of one range apart. Leaving out the label gives
// none at all, a different input from a blank one.
TranslationRecording take(const QString& pericopeId, const QString& reference,
                          std::optional<QString> label = {}) {
    TranslationRecording take;
    take.id = pericopeId + reference;
    take.pericopeId = pericopeId;
    take.indexReference = reference;
    take.label = std::move(label);
    return take;
}

// The pointers lead into `takes`, which must outlive the call.
QList<Pericope> passagesOf(const QList<TranslationRecording>& takes, const QString& language) {
    std::vector<const TranslationRecording*> pointers;
    for (const TranslationRecording& each : takes) {
        pointers.push_back(&each);
    }
    return passagesOfTakes(pointers, language);
}

// Takes a and b share a range and give one passage, titled by the first label, Love.
TEST(PassagesOfTakes, ListsEachRangeOnceInTheOrderOfTheBible) {
    const QString john = u"43003016-43003018"_s;
    // An end verse of 999 comes out as the whole chapter, Genèse 1.
    const QString genesis = u"01001001-01001999"_s;
    const QList<TranslationRecording> takes = {
        take(u"free"_s, {}),
        take(u"named"_s, {}, u"Parable"_s),
        take(u"blank"_s, {}, u" \t"_s),
        take(u"g"_s, u"43005001-43005002"_s, u"  "_s),
        take(u"a"_s, john, u"Love"_s),
        take(u"b"_s, john, u"Ignored"_s),
        take(u"c"_s, john + u"; "_s + genesis),
        take(u"d"_s, u"1001001-1001002"_s),
        take(u"e"_s, u"x"_s),
        take(u"f"_s, u"43003016-43004002"_s),
    };
    // A take of two ranges gives two passages with its full reference. The suffix is the place of
    // the range in it, so #1 (Genesis) sorts before #0 (John).
    const QString both = u"project-"_s + john + u"; "_s + genesis;
    const QList<Pericope> expected = {
        {both + u"#1"_s, u"Genèse"_s, u"1"_s, u"Genèse 1"_s, john + u"; "_s + genesis},
        {u"project-1001001-1001002"_s, u"Genèse"_s, {}, u"1001001-1001002"_s, u"1001001-1001002"_s},
        {u"project-"_s + john, u"Jean"_s, u"3:16–18"_s, u"Love"_s, john},
        {both + u"#0"_s, u"Jean"_s, u"3:16–18"_s, u"Jean 3:16–18"_s, john + u"; "_s + genesis},
        {u"project-43003016-43004002"_s, u"Jean"_s, u"3:16–4:2"_s, u"Jean 3:16–4:2"_s,
         u"43003016-43004002"_s},
        {u"project-43005001-43005002"_s, u"Jean"_s, u"5:1–2"_s, u"Jean 5:1–2"_s,
         u"43005001-43005002"_s},
        {u"project-x"_s, {}, {}, u"x"_s, u"x"_s},
        // Without verses or a label, a passage is named as an untitled one of one's own is; a
        // blank label names nothing.
        {.id = u"blank"_s, .title = u"Passage personnalisé"_s},
        {.id = u"free"_s, .title = u"Passage personnalisé"_s},
        {.id = u"named"_s, .title = u"Parable"_s},
    };
    EXPECT_EQ(passagesOf(takes, u"fr"_s), expected);
}

} // namespace
} // namespace orvel
