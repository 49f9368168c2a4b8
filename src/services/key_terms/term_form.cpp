/*
 * Moves a term between its stored record, the editor's form and an unsaved draft. `of` fills a
 * form from a record, the difference checks build such a form again and compare with it, and
 * `buildTerm` writes the form over a record. Drafts carry texts and audio only, so `restore`
 * leaves the passage choice as it is.
 */
#include "services/key_terms/term_form.h"

#include "models/term_marks/passage_key_terms.h"
#include "providers/key_term_files/project_key_term_draft.h"
#include "utils/text.h"

namespace orvel {

namespace {

// Compares texts as `buildTerm` saves them, so spaces typed around a text are no change. The
// duration alone is not compared.
bool differs(const TermNote& a, const TermNote& b) {
    return trim(a.text) != trim(b.text) || a.audioPath != b.audioPath;
}

TermNote trimmed(TermNote note) {
    note.text = trim(note.text);
    return note;
}

void restoreNote(TermNote& note, const QString& text, const QString& audioPath, qint64 durationMs) {
    note.text = text;
    // Path and duration are replaced together, so that a kept recording never gets the length of
    // another.
    if (!isBlank(audioPath)) {
        note.audioPath = audioPath;
        note.audioDurationMs = durationMs;
    }
}

} // namespace

TermForm TermForm::of(const ProjectKeyTerm* term, std::optional<QString> passageInView) {
    if (!term) {
        return {.passageInView = std::move(passageInView)};
    }
    return {term->term.label, term->translation, term->remark, std::move(passageInView)};
}

bool TermForm::differsFrom(const ProjectKeyTerm* baseline) const {
    return trim(sourceText) != trim(baseline ? baseline->term.label : QString()) ||
           differsBesidesSourceLabel(baseline);
}

bool TermForm::differsBesidesSourceLabel(const ProjectKeyTerm* baseline) const {
    const TermForm saved = of(baseline, passageInView);
    if (differs(translation, saved.translation) || differs(remark, saved.remark)) {
        return true;
    }
    // An untouched switch is no change, nor is one turned on and back off. A term not stored yet
    // counts as untied, so only a choice of true differs there.
    return passageInView && passageChoice &&
           *passageChoice != (baseline && handPassagesOverlapPassage(*baseline, *passageInView));
}

TermSourceSide TermForm::sourceSideOver(const ProjectKeyTerm* base) const {
    TermSourceSide side = base ? base->term : TermSourceSide();
    // Typed source text is used only while the term has no sources.
    if (!base || base->sources.isEmpty()) {
        side.label = trim(sourceText);
    }
    return side;
}

ProjectKeyTerm TermForm::buildTerm(ProjectKeyTerm base) const {
    base.term = sourceSideOver(&base);
    base.translation = trimmed(translation);
    base.remark = trimmed(remark);
    // Saving a deleted term makes it live again.
    base.deletedAt.reset();
    if (passageInView && passageChoice) {
        base.handPassageRefs = *passageChoice
                                   ? handPassagesAttaching(base.handPassageRefs, *passageInView)
                                   : handPassagesDetaching(base.handPassageRefs, *passageInView);
    }
    return base;
}

ProjectKeyTermDraft TermForm::toDraft(const QString& projectId, const QString& termId) const {
    return {.projectId = projectId,
            .termId = termId,
            .sourceText = sourceText,
            .translationText = translation.text,
            .remarkText = remark.text,
            .translationAudioPath = translation.audioPath,
            .remarkAudioPath = remark.audioPath,
            .translationAudioDurationMs = translation.audioDurationMs,
            .remarkAudioDurationMs = remark.audioDurationMs};
}

void TermForm::restore(const ProjectKeyTermDraft& draft) {
    sourceText = draft.sourceText;
    restoreNote(translation, draft.translationText, draft.translationAudioPath,
                draft.translationAudioDurationMs);
    restoreNote(remark, draft.remarkText, draft.remarkAudioPath, draft.remarkAudioDurationMs);
}

} // namespace orvel
