/*
 * Covers the passage records: how pericopes, custom passages and imported passages are read from
 * JSON rows and written back, and what they show as titles. It also checks the order and search of
 * pericopes, the ids that name one range of a composite passage, and the limits on copying
 * restricted text. The reading tests separate two outcomes: a value of the wrong type throws
 * JsonError for the whole row, while an unreadable time or an oversized number gives way to a
 * substitute.
 */
#include "models/passages/custom_passage.h"
#include "models/passages/imported_passage.h"
#include "models/passages/pericope_order.h"
#include "models/passages/project_pericope_id.h"
#include "models/passages/usage_restriction.h"
#include "support/records/round_trip.h"
#include "utils/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

using test::json;

TEST(PassageRecords, RoundTripInTheirKeyOrder) {
    test::expectRoundTrip<Pericope>(R"({"id":"a","book":"b","reference":"c","title":"d",
        "index_reference":"","narrative":null,"part_count":2})");
    test::expectRoundTrip<CustomPassage>(R"({"id":"a","title":"t","book_name":"b","reference":"r",
        "index_reference":"i","created_at":"2025-03-01T08:00:00.000","part_count":3,
        "deleted_at":"2025-03-02T08:00:00.000Z","counts_toward_progress":false})");
    test::expectRoundTrip<ImportedPassage>(R"({"id":"a","resource_project_id":"p","title":"t",
        "book_name":"b","reference":"r","index_reference":"i",
        "created_at":"2025-03-01T08:00:00.000","updated_at":"2025-03-02T08:00:00.000"})");
}

TEST(PassageRecords, BadTimesTakeDefaultsButAMissingIdFails) {
    // Taken before the row is read, so that a creation time filled in from the clock cannot be
    // earlier than it.
    const Timestamp before = SystemClock().now();
    const auto passage = CustomPassage::fromJson(json(
        R"({"id":"a","created_at":"soon","deleted_at":"soon","counts_toward_progress":"false"})"));
    EXPECT_GE(passage.createdAt, before);
    // An unreadable deletion time leaves the passage undeleted, and the text "false" is no
    // boolean, so the passage still counts toward progress.
    EXPECT_FALSE(passage.deletedAt);
    EXPECT_TRUE(passage.countsTowardProgress);
    EXPECT_THROW(std::ignore = CustomPassage::fromJson(json("{}")), JsonError);
    EXPECT_THROW(std::ignore = Pericope::fromJson(json(R"({"id":"a"})")), JsonError);
}

// A text, number or list of another type fails the row, for its store to keep aside; a time
// that cannot be read never does.
TEST(PassageRecords, AValueOfAnotherTypeFailsTheRow) {
    // The row is valid by itself and update overwrites single members, so a failure can come from
    // nothing but the member under test.
    const auto readPericope = [](std::string_view members) {
        Json row = json(R"({"id":"a","book":"b","reference":"r","title":"t"})");
        row.update(json(members));
        return Pericope::fromJson(row);
    };
    const auto readCustom = [](std::string_view members) {
        Json row = json(R"({"id":"a"})");
        row.update(json(members));
        return CustomPassage::fromJson(row);
    };
    const auto readImported = [](std::string_view members) {
        Json row = json(R"({"id":"a"})");
        row.update(json(members));
        return ImportedPassage::fromJson(row);
    };
    for (const char* members : {R"({"book":null})", R"({"title":1})", R"({"index_reference":[]})",
                                R"({"narrative":5})", R"({"part_count":"2"})"}) {
        EXPECT_THROW(std::ignore = readPericope(members), JsonError) << members;
    }
    for (const char* members : {R"({"id":7})", R"({"book_name":1})", R"({"created_at":5})",
                                R"({"deleted_at":true})", R"({"part_count":1.5})"}) {
        EXPECT_THROW(std::ignore = readCustom(members), JsonError) << members;
    }
    for (const char* members : {R"({"resource_project_id":1})", R"({"updated_at":{}})"}) {
        EXPECT_THROW(std::ignore = readImported(members), JsonError) << members;
    }
    // Null is accepted here and reads as empty text, whereas a null book fails the row above.
    EXPECT_EQ(readPericope(R"({"index_reference":null,"narrative":null})").indexReference, u"");
    // These two optional members are written even when the row lacked them, while an absent
    // part_count stays absent.
    EXPECT_EQ(toJsonText(readPericope("{}").toJson()),
              uR"({"id":"a","book":"b","reference":"r","title":"t","index_reference":"",)"
              uR"("narrative":null})");
    const Timestamp before = SystemClock().now();
    const ImportedPassage imported = readImported(R"({"created_at":"soon","updated_at":null})");
    EXPECT_GE(imported.createdAt, before);
    // The substitute is a local time, not a UTC one.
    EXPECT_FALSE(imported.createdAt.isUtc());
    EXPECT_GE(imported.updatedAt, before);
}

// A part count out of all measure spoils that field alone: the passage stays, as it would in a
// bundle among the others.
TEST(PassageRecords, APartCountBeyondAnIntIsHeldAtItsEnd) {
    // Both large values are multiples of 2 to the power of 32, so plain narrowing to 32 bits would
    // turn them into 0 and look like a real count. They are held at the nearest end of int
    // instead.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"4294967296", std::numeric_limits<int>::max()},
        {"-4294967296", std::numeric_limits<int>::min()},
        {"3", 3},
        {"null", std::nullopt},
    };
    for (const auto& [count, read] : cases) {
        // The text closes the object that each call below leaves open, giving for example
        // {"id":"a","part_count":3}.
        const std::string members = std::string(R"(,"part_count":)") + count + "}";
        EXPECT_EQ(CustomPassage::fromJson(json(R"({"id":"a")" + members)).partCount, read) << count;
        EXPECT_EQ(Pericope::fromJson(
                      json(R"({"id":"a","book":"b","reference":"r","title":"t")" + members))
                      .partCount,
                  read)
            << count;
    }
    // A number written with a decimal point fails even when it is whole, as does a number in
    // quotes.
    for (const char* count : {"2.0", R"("2")"}) {
        EXPECT_THROW(std::ignore = CustomPassage::fromJson(
                         json(std::string(R"({"id":"a","part_count":)") + count + "}")),
                     JsonError)
            << count;
    }
}

// Each step adds a field that takes precedence over the one used before it, so the order of the
// assignments is part of the test.
TEST(PassageTitles, FallBackStepByStep) {
    CustomPassage custom;
    EXPECT_EQ(custom.toPericope(u"en"_s).toString(), u"Custom : Custom Passage");
    custom.indexReference = u"43003016-43003018"_s;
    // The title is worked out from the verse codes: 43003016 is book 43, chapter 3, verse 16, and
    // the end of the range adds verse 18.
    EXPECT_EQ(custom.displayTitleForLanguage(u"es"_s), u"Juan 3:16–18");
    custom.bookName = u"Mark"_s;
    custom.reference = u"1:1"_s;
    // Book name and reference now outrank the verse codes, and the English name is still
    // translated.
    EXPECT_EQ(custom.displayTitleForLanguage(u"es"_s), u"Marcos 1:1");

    ImportedPassage imported = {.bookName = u"Marc"_s, .indexReference = u"i"_s};
    // A book name without a reference is not enough for a title, so the raw index reference is
    // shown.
    EXPECT_EQ(imported.displayTitle(), u"i");
    imported.reference = u"1:1"_s;
    EXPECT_EQ(imported.displayTitle(), u"Marc 1:1");
    // The book is recognised by its French name and given in the language asked for.
    EXPECT_EQ(imported.displayTitleForLanguage(u"en"_s), u"Mark 1:1");
}

// A title that is empty or merely repeats the reference, in whatever case, tells the reader
// nothing new.
TEST(PassageTitles, ASectionTitleSaysMoreThanTheReference) {
    Pericope pericope = test::makePericope();
    EXPECT_TRUE(pericope.hasSectionTitle());
    for (const QString& title : {QString(), u"JOHN 3:16"_s, pericope.reference}) {
        pericope.title = title;
        EXPECT_FALSE(pericope.hasSectionTitle()) << qPrintable(title);
    }
}

TEST(PassageOrder, IsByBookThenByTheFirstVerseInThatBook) {
    const auto passage = [](const char* book, const char* ranges) {
        return Pericope{.book = QString::fromUtf8(book),
                        .indexReference = QString::fromUtf8(ranges)};
    };
    // Ranges that cannot be read sort first within their book. The fourth passage starts in book 1
    // but belongs to Mark, so its place comes from 41002001. A book that is not known goes last.
    const QList<Pericope> sorted = {
        passage("Mark", "x-1"),
        passage("Mark", "41001001-41001009"),
        passage("Mark", "41001001-41001002"),
        passage("Mark", "01001001-01001002;41002001-41002002"),
        passage("John", "43001001-43001002"),
        passage("Custom", "x;01001001-01001002;02001001-02001002"),
    };
    // Entries 1 and 2 begin at the same verse and compare as equal. They keep their order here
    // because the sort is stable, and the final comparison relies on that.
    QList<Pericope> shuffled = {sorted[5], sorted[4], sorted[3], sorted[1], sorted[2], sorted[0]};
    std::ranges::stable_sort(shuffled, [](const Pericope& a, const Pericope& b) {
        return comparePericopesCanonically(a, b) < 0;
    });
    EXPECT_EQ(shuffled, sorted);
    EXPECT_EQ(comparePericopesCanonically(sorted[1], sorted[2]), 0);
    EXPECT_LT(comparePericopesCanonically(sorted[4], sorted[5]), 0);
    // Without a known book the first readable range gives the key: "x" is passed over and 01001001
    // becomes 1001001.
    EXPECT_EQ(pericopeVerseSortKey(sorted[5]), 1001001);

    EXPECT_TRUE(pericopeMatchesFoldedQuery(sorted[4], foldedForSearch(u"OH"_s)));
    // The query is not trimmed, so its leading space would have to occur in the text too.
    EXPECT_FALSE(pericopeMatchesFoldedQuery(sorted[4], foldedForSearch(u" john"_s)));
    // A title whose reference is set apart from the right-to-left name before it.
    const Pericope arabic{.title = u"التكوين \u20683:1–24\u2069"_s};
    // Two things must be evened out for this match: the invisible isolate before the 3, and the
    // Arabic digit in the query.
    EXPECT_TRUE(pericopeMatchesFoldedQuery(arabic, foldedForSearch(u"التكوين ٣"_s)));
}

TEST(ProjectPassageIds, NameOneRangeOfACompositePassage) {
    const QString ranges = u"01001001-01001002;02001001-02001002"_s;
    const auto expansion = [&ranges](const QString& id) {
        return indexReferenceForExportChapterExpansion({.id = id, .indexReference = ranges});
    };
    // Ranges are counted from 0, so index 1 picks the second one.
    EXPECT_EQ(expansion(buildProjectPericopeId(ranges, 1)), u"02001001-02001002");
    // With no index, one outside the two ranges, or the id of another passage, the whole reference
    // is used rather than none.
    for (const QString& id : {buildProjectPericopeId(ranges), buildProjectPericopeId(ranges, 2),
                              buildProjectPericopeId(ranges, -1), u"project-other#0"_s}) {
        EXPECT_EQ(expansion(id), ranges);
    }
    // Refused in turn: nothing between prefix and index, an index that is no number, and a
    // different prefix.
    for (const QStringView id : {u"project-#1", u"project-a#x", u"custom-abc#1"}) {
        EXPECT_FALSE(parseCompositeFacetSegmentIndex(id));
    }
}

TEST(AppOnlyContent, CopiesAreCutAtALateSpace) {
    // Gives 250 characters with a single space, whose index tells where the cut may fall.
    const auto withSpaceAt = [](int index) { return QString(250, u'a').replace(index, 1, u' '); };
    // The limit is 240 characters. A space at 119 lies in the first half and would waste too much,
    // so the word is cut; a space at 120 is late enough to end the copy there.
    EXPECT_EQ(capAppOnlyCopySpan(withSpaceAt(119)).size(), 240);
    EXPECT_EQ(capAppOnlyCopySpan(withSpaceAt(120)).size(), 120);
    EXPECT_EQ(capAppOnlyCopySpan(u" a b "), u"a b");
    // Surrounding spaces are forgiven, a difference in case is not.
    EXPECT_TRUE(isAppOnlyUsage(u" appOnly "));
    EXPECT_FALSE(isAppOnlyUsage(u"apponly"));
}

} // namespace
} // namespace orvel
