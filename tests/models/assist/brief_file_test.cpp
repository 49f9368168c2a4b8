/*
 * Checks the file form in which a translation brief is exported and imported, and the comparison
 * of two briefs field by field. Export wraps the brief in an object with a type and a version, and
 * import returns nothing unless that wrapper and the brief inside are acceptable. The comparison
 * yields rows with a mark and a text, and has one function for plain texts and another for lists.
 */
#include "models/assist/brief_diff.h"
#include "models/assist/brief_file.h"
#include "utils/literals.h"
#include "utils/timestamp.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The three parts are pasted in as raw JSON, so a text must bring its own quotes. That lets a case
// tell the number 1 from the text "1", or put a list where the brief belongs.
QString fileWith(const char* type, const char* version, const char* brief) {
    return QString::fromUtf8(QByteArray("{\"type\":") + type + ",\"version\":" + version +
                             ",\"brief\":" + brief + "}");
}

TEST(BriefFiles, TravelWithContentScoreAndTimes) {
    const TranslationBrief brief = {.stakeholders = {u"Elders"_s},
                                    .targetAudience = u"Village readers"_s,
                                    .translationPhilosophy = u"Meaning first"_s,
                                    .completenessScore = 50,
                                    .createdAt = *Timestamp::tryParse(u"2025-03-07T09:05:00"_s),
                                    .updatedAt = *Timestamp::tryParse(u"2025-03-08T10:00:00"_s)};
    const QString text = encodeBriefForExport(brief);
    // The exact text fixes the key order, the two-space indent and the absence of keys for empty
    // fields.
    EXPECT_EQ(text, uR"({
  "type": "orvel.translationBrief",
  "version": 1,
  "brief": {
    "stakeholders": [
      "Elders"
    ],
    "targetAudience": "Village readers",
    "translationPhilosophy": "Meaning first",
    "completenessScore": 50,
    "createdAt": "2025-03-07T09:05:00.000",
    "updatedAt": "2025-03-08T10:00:00.000"
  }
})"_s);
    EXPECT_EQ(decodeImportedBrief(text), brief);
}

TEST(BriefFiles, RefuseWhatIsNotAUsableBriefFile) {
    const char* brief = R"({"keyTerms":["grace"]})";
    // Each entry breaks one rule: not JSON, not an object, a type in other letter case, a version
    // that is 2, 1.0, a text or absent, a brief that is a list, is blank throughout or holds a
    // wrong type. All must come back as no brief, without an exception reaching the caller.
    const QString refused[] = {
        u"not json"_s,
        u"[1]"_s,
        fileWith(R"("Orvel.TranslationBrief")", "1", brief),
        fileWith(R"("orvel.translationBrief")", "2", brief),
        fileWith(R"("orvel.translationBrief")", "1.0", brief),
        fileWith(R"("orvel.translationBrief")", R"("1")", brief),
        fileWith(R"("orvel.translationBrief")", "1", "[]"),
        fileWith(R"("orvel.translationBrief")", "1",
                 R"({"targetAudience":" ","keyTerms":[""," "]})"),
        fileWith(R"("orvel.translationBrief")", "1", R"({"targetAudience":5})"),
        uR"({"type":"orvel.translationBrief","brief":{"keyTerms":["grace"]}})"_s,
    };
    for (const QString& text : refused) {
        EXPECT_EQ(decodeImportedBrief(text), std::nullopt) << text.toStdString();
    }
    const auto onlyTerms = decodeImportedBrief(fileWith(R"("orvel.translationBrief")", "1", brief));
    ASSERT_TRUE(onlyTerms);
    // Import asks for less than hasMinimalContent does: key terms alone make a usable file.
    EXPECT_FALSE(onlyTerms->hasMinimalContent());
}

TEST(BriefFiles, LeaveOutEmptyLists) {
    EXPECT_FALSE(encodeBriefForExport({.targetAudience = u"All"_s}).contains(u"keyTerms"));
}

TEST(BriefDiffs, MarkTextsExactlyAsStored) {
    using enum BriefDiffMark;
    // The two empty cases differ: clearing a text gives a removed row and an empty added row,
    // while filling an empty one gives just the added row. A trailing space counts as a change.
    const struct {
        QString older, newer;
        QList<BriefDiffRow> rows;
    } cases[] = {
        {u"Children"_s, {}, {{removed, u"Children"_s}, {added, {}}}},
        {{}, u"Children"_s, {{added, u"Children"_s}}},
        {u"Children"_s, u"Children "_s, {{removed, u"Children"_s}, {added, u"Children "_s}}},
        {u"Children"_s, u"Children"_s, {{unchanged, u"Children"_s}}},
        {{}, {}, {{unchanged, {}}}},
    };
    for (const auto& [older, newer, rows] : cases) {
        EXPECT_EQ(diffBriefText(older, newer), rows) << older.toStdString();
    }
}

TEST(BriefDiffs, ListAddedThenRemovedItemsOrTheNewOrder) {
    using enum BriefDiffMark;
    // Items found on one side only are listed, added ones first, and a kept item that moved is
    // then not mentioned. If there are none but the lists still differ, the whole new list is
    // given as reordered, which also covers a mere repeat such as a against a, a.
    const struct {
        QStringList older, newer;
        QList<BriefDiffRow> rows;
    } cases[] = {
        {{u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}, {{unchanged, {}}}},
        {{u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}, {{reordered, u"b"_s}, {reordered, u"a"_s}}},
        {{u"a"_s}, {u"a"_s, u"a"_s}, {{reordered, u"a"_s}, {reordered, u"a"_s}}},
        {{u"a"_s, u"b"_s}, {u"c"_s, u"a"_s}, {{added, u"c"_s}, {removed, u"b"_s}}},
    };
    for (const auto& [older, newer, rows] : cases) {
        EXPECT_EQ(diffBriefList(older, newer), rows) << older.join(u',').toStdString();
    }
}

// As many key terms as a brief file has room for, each version with its own: compared at once.
TEST(BriefDiffs, CompareListsAsLongAsABriefFileHoldsAtOnce) {
    constexpr int items = 100'000;
    QStringList older;
    QStringList newer;
    // The prefixes keep the two lists fully apart, so every item ends up as a row.
    for (int item = 0; item < items; ++item) {
        older.append(u"o"_s + QString::number(item));
        newer.append(u"n"_s + QString::number(item));
    }
    QElapsedTimer took;
    took.start();
    const QList<BriefDiffRow> rows = diffBriefList(older, newer);
    // Comparing each item with each other one would take 100,000 × 100,000 steps, far beyond two
    // seconds, so lookups have to avoid scanning the other list.
    EXPECT_LT(took.elapsed(), 2000);
    ASSERT_EQ(rows.size(), 2 * items);
    EXPECT_EQ(rows.first(), (BriefDiffRow{.mark = BriefDiffMark::added, .text = u"n0"_s}));
    EXPECT_EQ(rows.last(), (BriefDiffRow{.mark = BriefDiffMark::removed, .text = u"o99999"_s}));
}

} // namespace
} // namespace orvel
