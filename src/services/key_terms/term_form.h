#pragma once

#include "models/key_terms/project_key_term.h"

namespace orvel {

struct ProjectKeyTermDraft;

/// The two notes of a term that can be recorded.
enum class RecordTarget { translation, remark };

/// What the term editor shows and the user changes. Texts are as typed. Where a function takes a
/// term by pointer, null stands for a term that is not stored yet.
struct TermForm {
    QString sourceText{};
    TermNote translation{};
    TermNote remark{};
    /// The passage that the term can be tied to.
    std::optional<QString> passageInView{};
    /// None until the user touches the passage's switch.
    std::optional<bool> passageChoice{};

    [[nodiscard]] static TermForm of(const ProjectKeyTerm* term,
                                     std::optional<QString> passageInView);

    [[nodiscard]] TermNote& note(RecordTarget target) {
        return target == RecordTarget::translation ? translation : remark;
    }
    [[nodiscard]] const TermNote& note(RecordTarget target) const {
        return target == RecordTarget::translation ? translation : remark;
    }

    [[nodiscard]] bool differsFrom(const ProjectKeyTerm* baseline) const;
    [[nodiscard]] bool differsBesidesSourceLabel(const ProjectKeyTerm* baseline) const;

    /// The source side as it would be saved. A term with sources keeps its own.
    [[nodiscard]] TermSourceSide sourceSideOver(const ProjectKeyTerm* base) const;
    /// `base` with the form's values. The store stamps the change.
    [[nodiscard]] ProjectKeyTerm buildTerm(ProjectKeyTerm base) const;

    [[nodiscard]] ProjectKeyTermDraft toDraft(const QString& projectId,
                                              const QString& termId) const;
    /// A note keeps its audio where the draft has none.
    void restore(const ProjectKeyTermDraft& draft);
};

} // namespace orvel
