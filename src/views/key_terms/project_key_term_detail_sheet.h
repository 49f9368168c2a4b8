#pragma once

#include "models/key_terms/project_key_term.h"
#include "models/key_terms/take_term_mark.h"
#include "utils/task.h"
#include "views/key_terms/key_terms_context.h"

#include <functional>
#include <memory>

namespace orvel {

class TermSessionPublication;

/// Where a key term's details are opened from.
struct TermDetailOptions {
    std::optional<QString> passageInView{};
    /// The take in view; empty for a new take in the recorder.
    QString focusRecordingId{};

    /// From the recorder: its marks are listed as they change, and can be removed.
    std::shared_ptr<const TermSessionPublication> liveSession{};
    std::function<void(const TakeTermMark&)> onRemove{};
    QString sessionPericopeId{};
};

/// Shows a term's rendering and remark, where it is spoken and where it came from. The task ends
/// when the sheet has closed, and need not be awaited.
QCoro::Task<> showProjectKeyTermDetailSheet(const KeyTermsContext& app, const ProjectKeyTerm& term,
                                            TermDetailOptions options);

/// The same for the term of a mark, which the glossary may lack. Opens nothing in a collection.
QCoro::Task<> showTakeTermMarkSheet(const KeyTermsContext& app, const TakeTermMark& mark,
                                    TermDetailOptions options);

} // namespace orvel
