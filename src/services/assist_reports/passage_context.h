#pragma once

#include "models/guides/fia_records.h"
#include "utils/task.h"

#include <QStringList>

namespace orvel {

class BibleService;
class FiaContentService;
struct Pericope;

/// What the assistant is told about a passage besides the question: only text that may leave
/// the device.
struct PassageAssessmentContext {
    /// The passage in the openly licensed Bible translations; empty when there is none.
    QString passageText;
    /// "Title: text" of each study-guide step that was sent.
    QStringList fiaContext;

    bool operator==(const PassageAssessmentContext&) const = default;
};

/// At most this many UTF-16 units of study-guide text in one request.
constexpr qsizetype assistantFiaContextBudget = 55000;
/// At most this many study-guide steps in one request.
constexpr qsizetype assistantFiaContextMaxEntries = 30;

/// The study-guide steps of openly licensed guides, as "title: text", in order, within the
/// budget. An entry is never cut: one that does not fit is skipped, and a later, shorter one may
/// still be taken.
[[nodiscard]] QStringList assistantFiaContext(const QList<FiaPericope>& pericopes);

/// Loads the Bible text and the study guides of the interface language afresh, then gathers what
/// may be sent about `passage`.
[[nodiscard]] QCoro::Task<PassageAssessmentContext>
gatherAssessmentContext(FiaContentService& guides, Pericope passage, BibleService& bible,
                        QString uiLanguage);

} // namespace orvel
