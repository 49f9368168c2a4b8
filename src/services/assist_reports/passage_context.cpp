/*
 * Collects the passage text and study-guide steps that accompany a question to the assistant.
 * gatherAssessmentContext() refreshes both sources, then looks up the passage in them;
 * assistantFiaContext() filters guides by licence and fits their steps into the two limits.
 */
#include "services/assist_reports/passage_context.h"

#include "models/content_text/html_text.h"
#include "models/passages/pericope.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"

namespace orvel {
namespace {

/// The licences under which a guide's text may be sent to the assistant.
bool mayLeaveTheDevice(const QString& license) {
    // The whole string must match after trimming and lowercasing: " CC0 " passes, while a licence
    // version not listed is refused.
    static const QStringList open = {u"cc0"_s, u"cc by-sa 4.0"_s, u"cc by-nc-nd 4.0"_s,
                                     u"public domain cc0"_s};
    return open.contains(license.trimmed().toLower());
}

} // namespace

QStringList assistantFiaContext(const QList<FiaPericope>& pericopes) {
    QStringList entries;
    qsizetype total = 0;
    for (const FiaPericope& pericope : pericopes) {
        if (!mayLeaveTheDevice(pericope.license)) {
            continue;
        }
        for (const FiaStep& step : pericope.textSteps) {
            if (total >= assistantFiaContextBudget) {
                return entries;
            }
            const QString text = htmlToPlainText(step.html, {.forSpeech = false}).trimmed();
            if (text.isEmpty()) {
                continue;
            }
            QString entry = step.title + u": "_s + text;
            // The title and separator count too. With 54,000 units taken, an entry of 2,000 is
            // skipped because 56,000 exceeds 55,000, but a later one of 900 still fits.
            if (total + entry.size() > assistantFiaContextBudget) {
                continue;
            }
            total += entry.size();
            entries.append(std::move(entry));
            if (entries.size() == assistantFiaContextMaxEntries) {
                return entries;
            }
        }
    }
    return entries;
}

QCoro::Task<PassageAssessmentContext> gatherAssessmentContext(FiaContentService& guides,
                                                              Pericope passage, BibleService& bible,
                                                              QString uiLanguage) {
    // Both loads run at once: a task starts when it is made.
    QCoro::Task<> bibleLoad = bible.reload();
    QCoro::Task<> guidesLoad = guides.refresh(FiaContentService::fiaLanguageFor(uiLanguage));
    co_await std::move(bibleLoad);
    co_await std::move(guidesLoad);
    // Tested after the loads, so they are refreshed even for a passage without an index reference,
    // which gets an empty context.
    if (passage.indexReference.isEmpty()) {
        co_return PassageAssessmentContext{};
    }
    co_return PassageAssessmentContext{
        .passageText = bible.openLicensedPassageText(
            bible.findAllPassages(passage.indexReference, uiLanguage)),
        .fiaContext = assistantFiaContext(guides.findOverlappingPericopes(passage.indexReference)),
    };
}

} // namespace orvel
