#pragma once

#include "models/key_terms/take_term_mark.h"
#include "utils/task.h"
#include "views/key_terms/key_terms_context.h"
#include "views/term_marks/term_mark_caption.h"

#include <functional>

class QWidget;

namespace orvel {

class OrvelAppState;

/// The term's rendering or source word; the mark's own label when the glossary lacks the term.
[[nodiscard]] TermMarkCaption termMarkGroupCaption(const OrvelAppState& state,
                                                   const TakeTermMark& mark);

/// Lets the user choose among the marks that share one flag.
[[nodiscard]] QCoro::Task<std::optional<TakeTermMark>>
showTermMarkGroupSheet(const KeyTermsContext& app, const QList<TakeTermMark>& marks);

/// Answers a tap on a flag of `view`: has one of its marks chosen if there are several, moves the
/// player there and shows the term. Ends quietly when `view` dies or is no longer shown.
QCoro::Task<> openGroupedTermMark(const KeyTermsContext& app, QWidget* view,
                                  QList<TakeTermMark> marks, std::optional<QString> passageInView,
                                  QString recordingId, std::function<void(qint64 positionMs)> seek);

} // namespace orvel
