/*
 * Checks exportIncludesChapterOne against one request whose set of chosen passage ids changes from
 * case to case.
 */
#include "screens/share/text_export_usfm_notice.h"
#include "support/records/builders.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(TextExportUsfmNotice, SpeaksOfTheBookTitleOnlyWhenAChosenPassageTouchesChapterOne) {
    ProjectTextExportRequest request;
    // The middle digits of a reference hold the chapter: 42001078-42002002 runs from chapter 1
    // into chapter 2, so it counts although it ends outside chapter 1. A passage with an empty
    // reference counts as touching no chapter.
    request.pericopes = {test::makePericope(u"second"_s, u"42002001-42002003"_s),
                         test::makePericope(u"across"_s, u"42001078-42002002"_s),
                         test::makePericope(u"acts"_s, u"44001001-44001003"_s),
                         test::makePericope(u"loose"_s, u""_s)};
    const struct {
        QSet<QString> chosen;
        bool includesChapterOne;
    } cases[] = {
        {{u"second"_s}, false},
        {{u"second"_s, u"across"_s}, true},
        {{u"acts"_s}, true},
        {{u"loose"_s}, false},
        {{}, false},
    };
    for (const auto& [chosen, includesChapterOne] : cases) {
        request.selectedPassageIds = chosen;
        EXPECT_EQ(exportIncludesChapterOne(request), includesChapterOne)
            << chosen.values().join(u' ').toStdString();
    }
}

} // namespace
} // namespace orvel
