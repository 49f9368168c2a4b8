#include "models/take_merge/take_edits.h"
#include "models/verse_text/marker_text.h"
#include "services/section_text/section_texts.h"
#include "support/growth.h"
#include "support/records/builders.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using enum SectionTextKind;
using Markers = SectionTexts::Markers;

Markers written() {
    return {{16, {}, 0, u"one"_s, u" uno "_s}, {17, {}, 3000, u"two"_s, u"dos"_s}};
}

TEST(SectionTexts, IsDirtyOnlyWhileSomethingRealDiffers) {
    SectionTexts texts(written(), backTranslation);
    texts.setText(0, u"  one "_s);
    EXPECT_FALSE(texts.isDirty());
    texts.setText(0, u"first"_s);
    texts.setKind(transcription);
    EXPECT_TRUE(texts.isDirty());
    texts.setKind(backTranslation);
    texts.setText(0, u"one"_s);
    EXPECT_FALSE(texts.isDirty());

    Markers moved = written();
    moved[1].positionMs = 3500;
    texts.remapMarkers(moved);
    EXPECT_TRUE(texts.isDirty());
}

TEST(SectionTexts, TrimsOnlyTheKindsThatWereShown) {
    SectionTexts texts(written(), backTranslation);
    texts.setText(1, u" second\n"_s);
    const VerseTextEdit edit = texts.edit();
    EXPECT_EQ(edit.markers.at(1).backTranslation, u"second"_s);
    EXPECT_EQ(edit.markers.at(0).transcription, u" uno "_s);
    EXPECT_TRUE(edit.backTranslationEdited);
    EXPECT_FALSE(edit.transcriptionEdited);
}

TEST(SectionTexts, TypedTextStaysAnEditAfterAnImportIntoTheOtherKind) {
    SectionTexts texts(written(), backTranslation);
    texts.setText(0, u"typed"_s);
    texts.setKind(transcription);
    texts.importVerses({{17, {}, u"dos"_s}});

    const VerseTextEdit edit = texts.edit();
    EXPECT_EQ(edit.markers.at(0).backTranslation, u"typed"_s);
    EXPECT_TRUE(edit.backTranslationEdited);
    EXPECT_TRUE(edit.transcriptionEdited);
}

TEST(SectionTexts, AnEmptySectionIsNoEditOfAnyText) {
    SectionTexts texts(written(), backTranslation);
    texts.replaceMarkers(written() + Markers{{18, {}, 1000}});
    EXPECT_TRUE(texts.isDirty());
    EXPECT_FALSE(texts.edit().backTranslationEdited);
    EXPECT_FALSE(texts.edit().transcriptionEdited);
}

TEST(SectionTexts, CarriesTextsOverByVersesAndThenByPosition) {
    SectionTexts texts(written(), backTranslation);
    texts.remapMarkers({{16, {}, 5000}, {15, {}, 0, u"own"_s}, {17, 18, 3000}});
    const Markers expected{{15, {}, 0, u"own"_s},
                           {17, 18, 3000, u"two"_s, u"dos"_s},
                           {16, {}, 5000, u"one"_s, u" uno "_s}};
    EXPECT_EQ(texts.markers(), expected);
}

// Stored and received markers may give a single verse an end of its own, and a merge of the take
// may hand back the same verse without it: its text stays with that verse and goes to no other.
TEST(SectionTexts, AVerseWithItsOwnEndIsTheSameVerseWhenCarryingTextsOver) {
    SectionTexts texts({{16, 16, 0, u"typed"_s}}, backTranslation);
    texts.remapMarkers({{15, {}, 0}, {16, {}, 5000}});
    const Markers expected{{15, {}, 0}, {16, {}, 5000, u"typed"_s}};
    EXPECT_EQ(texts.markers(), expected);

    SectionTexts held({{16, 16, 0, u"stored"_s}}, backTranslation);
    held.setText(0, u"typed"_s);
    held.followStoredMarkers({{16, {}, 900, u"stored"_s}});
    EXPECT_EQ(held.text(0), u"typed"_s);
    EXPECT_TRUE(held.edit().backTranslationEdited);
}

TEST(SectionTexts, KeepsTheTextsOfEachKindApartWhenCarryingThemOver) {
    // The former verse 16 has only a transcription: the new verse 16 keeps its own back
    // translation, and the former verse 17's back translation goes to the range at its place.
    SectionTexts texts({{16, {}, 0, {}, u"uno"_s}, {17, {}, 3000, u"two"_s}}, backTranslation);
    texts.remapMarkers({{16, {}, 0, u"own"_s, u"mine"_s}, {17, 18, 3000, {}, u"tres"_s}});
    const Markers expected{{16, {}, 0, u"own"_s, u"uno"_s}, {17, 18, 3000, u"two"_s, u"tres"_s}};
    EXPECT_EQ(texts.markers(), expected);
}

// A received take may carry thousands of markers: carrying their texts over to moved markers must
// not take the square of their number.
TEST(SectionTexts, CarriesTheTextsOfManyMarkersOverInTimeAlongTheirNumber) {
    const auto carry = [](int count) {
        Markers markers;
        for (int verse = 1; verse <= count; ++verse) {
            markers.append({verse, {}, verse * 10, u"bt"_s, u"tr"_s});
        }
        // Half keep their verses at another place; half take the verses of none at the same place.
        Markers moved = markers;
        for (int index = 0; index < count; ++index) {
            moved[index] =
                index % 2 == 0
                    ? TranslationVerseMarker{markers[index].verseStart, {}, index * 10 + 5}
                    : TranslationVerseMarker{count + index, {}, markers[index].positionMs};
        }
        SectionTexts texts(markers, backTranslation);
        const qint64 took = test::nanosecondsOf([&] { texts.remapMarkers(moved); });
        EXPECT_TRUE(std::ranges::all_of(texts.markers(), [](const TranslationVerseMarker& marker) {
            return marker.backTranslation == u"bt"_s && marker.transcription == u"tr"_s;
        }));
        return took;
    };
    test::expectTimeAlongTheCount("markers carried over", carry);
}

/// The carry-over as the rule states it: for each new section in order, the first former one that
/// has a text of the kind and the same verses, else the first at the same place whose verses no new
/// section has; each former section gives once, and a section given nothing keeps its own text.
Markers carriedByTheRule(const Markers& former, Markers markers) {
    markers = sortTranslationVerseMarkersByPosition(std::move(markers));
    const auto verses = [](const TranslationVerseMarker& marker) {
        return std::pair{marker.verseStart, marker.endOfRange()};
    };
    for (QString TranslationVerseMarker::* field :
         {&TranslationVerseMarker::backTranslation, &TranslationVerseMarker::transcription}) {
        Markers donors;
        std::ranges::copy_if(former, std::back_inserter(donors), [&](const auto& marker) {
            return !(marker.*field).trimmed().isEmpty();
        });
        const auto isNew = [&](const TranslationVerseMarker& old) {
            return std::ranges::any_of(markers,
                                       [&](const auto& m) { return verses(m) == verses(old); });
        };
        for (TranslationVerseMarker& marker : markers) {
            auto donor = std::ranges::find_if(
                donors, [&](const auto& old) { return verses(old) == verses(marker); });
            if (donor == donors.end()) {
                donor = std::ranges::find_if(donors, [&](const auto& old) {
                    return old.positionMs == marker.positionMs && !isNew(old);
                });
            }
            if (donor != donors.end()) {
                marker.*field = (*donor).*field;
                donors.erase(donor);
            }
        }
    }
    return markers;
}

// Sections that share verses or places, single verses with an end of their own, and texts of one
// kind only: each new section gets what the rule gives it, in every order.
TEST(SectionTexts, CarriesTextsOverAsTheRuleSaysForAnyMarkers) {
    std::mt19937 random(5);
    const auto pick = [&](unsigned count) { return static_cast<int>(random() % count); };
    const auto someMarkers = [&](bool withTexts) {
        Markers markers;
        for (int index = pick(7); index > 0; --index) {
            const int start = 1 + pick(4);
            const std::optional<int> end =
                pick(3) == 0 ? std::optional(start + pick(3) - 1) : std::nullopt;
            const auto text = [&](const char16_t* word) {
                return withTexts && pick(3) > 0 ? QString::fromUtf16(word) + QString::number(index)
                                                : QString();
            };
            markers.append({start, end, pick(4) * 1000, text(u"bt"), text(u"tr")});
        }
        return markers;
    };
    for (int round = 0; round < 3000; ++round) {
        SectionTexts texts(someMarkers(true), backTranslation);
        const Markers former = texts.markers();
        const Markers moved = someMarkers(pick(4) == 0);
        texts.remapMarkers(moved);
        ASSERT_EQ(texts.markers(), carriedByTheRule(former, moved)) << round;
    }
}

} // namespace
} // namespace orvel
