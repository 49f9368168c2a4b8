/*
 * Keeps terms in list order beside two hashes of positions, one by id and one by trimmed,
 * lowercased source word. Both name the first term with their key, and `put` keeps them in step
 * with the list.
 */
#include "services/key_terms/terms_by_word.h"

#include "utils/text.h"

namespace orvel {

namespace {

/// As `isSameTermLabel` compares them.
QString wordOf(const QString& label) {
    return trim(label).toLower();
}

} // namespace

TermsByWord::TermsByWord(QList<ProjectKeyTerm> terms) : _terms(std::move(terms)) {
    for (qsizetype position = 0; position < _terms.size(); ++position) {
        index(position);
    }
}

const ProjectKeyTerm* TermsByWord::find(const QString& label) const {
    if (isBlank(label)) {
        return nullptr;
    }
    const auto found = _firstWithWord.constFind(wordOf(label));
    return found == _firstWithWord.constEnd() ? nullptr : &_terms[*found];
}

void TermsByWord::put(const ProjectKeyTerm& term) {
    const auto known = _positionOfId.constFind(term.id);
    if (known == _positionOfId.constEnd()) {
        _terms.append(term);
        index(_terms.size() - 1);
        return;
    }
    const qsizetype position = *known;
    // Must be compared before the old term is overwritten in the next statement.
    const bool sameWord = wordOf(_terms[position].term.label) == wordOf(term.term.label);
    _terms[position] = term;
    if (!sameWord) {
        // Rare: seeding and imports never change a word. The first term of each word is found
        // again from the start.
        *this = TermsByWord(std::move(_terms));
    }
}

void TermsByWord::index(qsizetype position) {
    const ProjectKeyTerm& term = _terms[position];
    // An earlier position is never replaced: with "Grace" at 0 and " grace " at 1, `find` returns
    // the term at 0.
    if (!_positionOfId.contains(term.id)) {
        _positionOfId.insert(term.id, position);
    }
    // A term with a blank word can still be replaced by id.
    if (isBlank(term.term.label)) {
        return;
    }
    if (const QString word = wordOf(term.term.label); !_firstWithWord.contains(word)) {
        _firstWithWord.insert(word, position);
    }
}

} // namespace orvel
