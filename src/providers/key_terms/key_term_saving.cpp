/*
 * Works out what a save makes of a term, changing neither the given nor the stored one. After the
 * checks a new term is taken as given, while an existing one is merged: its source side by one of
 * two rules, then its notes and passages.
 */
#include "providers/key_terms/key_term_saving.h"

#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

using Reason = KeyTermException::Reason;

/// The given note, with the fields of later versions that the stored one carries.
TermNote keepNote(const TermNote& stored, TermNote given) {
    // The given fields are applied last and win: stored `a: 1, b: 2` with given `b: 3` leaves `a:
    // 1, b: 3`.
    Json fields = JsonWriter(stored.unknownFields).take();
    fields.update(JsonWriter(given.unknownFields).take());
    given.unknownFields = unknownJsonFields(fields, {});
    return given;
}

// The sources are taken over too, so a term that gains one here is held to the stricter rules of
// `updateSourced` at its next save.
void updateHandMade(ProjectKeyTerm& term, const ProjectKeyTerm& given) {
    term.term.label = given.term.label;
    term.term.audioRef = given.term.audioRef;
    term.sources = given.sources;
    term.passageRefs = given.passageRefs;
}

void updateSourced(ProjectKeyTerm& term, const ProjectKeyTerm& given, bool replaceSeededPassages) {
    // Only swapping one recording for another counts as a change. A given term without audio
    // leaves the stored recording in place, and a stored term without audio takes the given one.
    const bool changesAudio =
        term.term.hasAudio() && given.term.hasAudio() && term.term.audioRef != given.term.audioRef;
    if (given.term.label != term.term.label || changesAudio) {
        throw KeyTermException(Reason::sourceChanged,
                               u"A sourced key term keeps its source side"_s);
    }
    if (!term.term.hasAudio()) {
        term.term.audioRef = given.term.audioRef;
    }
    // Sources are only ever added: leaving one out of the given term does not remove it.
    for (const TermSourcePointer& source : given.sources) {
        if (!term.sources.contains(source)) {
            term.sources.append(source);
        }
    }
    term.passageRefs = normalizeTermPassageRanges(
        replaceSeededPassages ? given.passageRefs : term.passageRefs + given.passageRefs);
}

} // namespace

ProjectKeyTerm savedKeyTerm(const ProjectKeyTerm& given, const ProjectKeyTerm* stored,
                            KeyTermSaveOptions options, Timestamp now) {
    if (isBlank(given.id)) {
        throw KeyTermException(Reason::blankId, u"A key term needs an id"_s);
    }
    if (given.term.isEmpty()) {
        throw KeyTermException(Reason::blankSource,
                               u"A key term needs a label or a recording on the source side"_s);
    }
    // Without this option, saving over a deleted term brings it back, as `deletedAt` is reset
    // below.
    if (options.requireExisting && (!stored || stored->isDeleted())) {
        throw KeyTermException(Reason::termGone, u"That key term is no longer in this project."_s);
    }

    // Starting from the stored term keeps whatever the merge does not touch, such as hand passages
    // when their replacement was not asked for.
    ProjectKeyTerm term = stored ? *stored : given;
    term.updatedAt = now;
    if (!stored) {
        return term;
    }
    // The stored term decides which rule holds, so a caller cannot escape the stricter one by
    // giving no sources.
    if (stored->sources.isEmpty()) {
        updateHandMade(term, given);
    } else {
        updateSourced(term, given, options.replaceSeededPassages);
    }
    term.translation = keepNote(stored->translation, given.translation);
    term.remark = keepNote(stored->remark, given.remark);
    term.deletedAt.reset();
    if (options.replaceHandPassages) {
        term.handPassageRefs = given.handPassageRefs;
    }
    return term;
}

} // namespace orvel
