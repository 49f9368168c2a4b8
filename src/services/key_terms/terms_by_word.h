#pragma once

#include "models/key_terms/project_key_term.h"

#include <QHash>
#include <QList>
#include <QString>

namespace orvel {

/// Live terms with a lookup by source word, for the flows that match many words against a long
/// glossary: each lookup finds what `findProjectKeyTermByLabel` finds in the same list, without
/// walking it.
class TermsByWord {
public:
    explicit TermsByWord(QList<ProjectKeyTerm> terms);

    /// The first term with this source word; null for a blank one. Valid until the next `put`.
    [[nodiscard]] const ProjectKeyTerm* find(const QString& label) const;
    /// Replaces the term with the same id, or appends it.
    void put(const ProjectKeyTerm& term);

    [[nodiscard]] const QList<ProjectKeyTerm>& terms() const { return _terms; }

private:
    void index(qsizetype position);

    QList<ProjectKeyTerm> _terms;
    QHash<QString, qsizetype> _firstWithWord;
    QHash<QString, qsizetype> _positionOfId;
};

} // namespace orvel
