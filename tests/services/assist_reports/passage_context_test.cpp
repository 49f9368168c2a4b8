/*
 * Checks which guide steps and Bible text are gathered to go with an assessment request. The first
 * tests call the guide filter directly with made-up guides, to pin down its licence rule and its
 * limits on count and length. The last one gathers the whole context from the rig's installed
 * content, where a closed licence or a missing index reference must leave it empty.
 */
#include "services/assist_reports/passage_context.h"

#include "services/readers/bible/bible_service.h"
#include "support/assist/assist_rig.h"
#include "support/waiting.h"

namespace orvel {
namespace {

FiaPericope guide(const QString& license, const QList<FiaStep>& steps) {
    FiaPericope pericope;
    pericope.license = license;
    pericope.textSteps = steps;
    return pericope;
}

/// A step whose entry, "t: " and the text, is `length` units long.
FiaStep stepOfLength(qsizetype length, QChar fill = u'x') {
    // The title and its separator take three units, so a length of 10 gives seven fill characters.
    // The length must be at least 3.
    return {.title = u"t"_s, .html = u"<p>"_s + QString(length - 3, fill) + u"</p>"_s};
}

TEST(AssistantFiaContext, TakesOnlyOpenlyLicensedGuides) {
    const QList<FiaStep> steps = {{.title = u"Listen"_s, .html = u"<p>Twice <b>aloud</b></p>"_s}};
    // Case and outer blanks do not matter, and the licence may stand inside a longer phrase. Plain
    // CC BY is refused, as is an empty licence.
    const std::pair<QString, bool> cases[] = {
        {u"CC BY-SA 4.0 "_s, true},        {u"cc0"_s, true},        {u"CC BY-NC-ND 4.0"_s, true},
        {u"Public Domain CC0"_s, true},    {u"CC BY 4.0"_s, false}, {u""_s, false},
        {u"All rights reserved"_s, false},
    };
    for (const auto& [license, taken] : cases) {
        EXPECT_EQ(assistantFiaContext({guide(license, steps)}),
                  taken ? QStringList{u"Listen: Twice aloud"_s} : QStringList())
            << license.toStdString();
    }
}

TEST(AssistantFiaContext, KeepsWithinTheBudgetBySkippingWhatDoesNotFit) {
    // These 31 steps come to only 310 units, so it is the limit of 30 entries that drops the last.
    QList<FiaStep> many;
    for (int i = 0; i < 31; ++i) {
        many.append(stepOfLength(10));
    }
    EXPECT_EQ(assistantFiaContext({guide(u"cc0"_s, many)}).size(), 30);

    // The first step uses 54990 of 55000 units. The next, of 20, would reach 55010 and is skipped;
    // the one of 10 fills the budget exactly, so the second guide's 4 units no longer fit.
    const QStringList fitted = assistantFiaContext(
        {guide(u"cc0"_s, {stepOfLength(54990), stepOfLength(20, u'a'), stepOfLength(10, u'b')}),
         guide(u"cc0"_s, {stepOfLength(4, u'c')})});
    ASSERT_EQ(fitted.size(), 2);
    EXPECT_EQ(fitted[0].size() + fitted[1].size(), 55000);
    EXPECT_TRUE(fitted[1].endsWith(u'b')) << "the step that did not fit was skipped";

    EXPECT_TRUE(
        assistantFiaContext({guide(u"cc0"_s, {{.title = u"Map"_s, .html = u"<p><img/></p>"_s}})})
            .isEmpty())
        << "markup alone is no text";
}

using PassageContext = test::AssistRig;

TEST_F(PassageContext, SendsBibleTextOnlyFromOpenlyLicensedTranslations) {
    BibleService& bible = app.context().content.bible;
    FiaContentService& guides = app.context().content.guides;
    const PassageAssessmentContext open =
        test::await(gatherAssessmentContext(guides, mark, bible, u"en"_s));
    EXPECT_FALSE(open.passageText.isEmpty());
    EXPECT_FALSE(open.fiaContext.isEmpty());
    EXPECT_TRUE(open.fiaContext.front().startsWith(u"Listen: "_s))
        << open.fiaContext.front().toStdString();

    // Makes sure that the text is there to be found, so the empty context below comes from the
    // licence and not from a missing book.
    ASSERT_FALSE(bible.findAllPassages(test::johnAppOnly).isEmpty()) << "John is installed";
    const PassageAssessmentContext locked =
        test::await(gatherAssessmentContext(guides, john, bible, u"en"_s));
    EXPECT_EQ(locked, PassageAssessmentContext{});

    // The same passage gave text and guides above, so the cleared index reference is the only
    // cause of the empty result.
    Pericope custom = mark;
    custom.indexReference.clear();
    EXPECT_EQ(test::await(gatherAssessmentContext(guides, custom, bible, u"en"_s)),
              PassageAssessmentContext{});
}

} // namespace
} // namespace orvel
