#pragma once

#include "services/key_terms/term_form.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/ui.h"

namespace orvel {

class KeyTermEditor;
class Label;

/// A text of a term that cannot be edited, cut after `longest` units; a dash when it is empty.
[[nodiscard]] QString readOnlyTermText(const QString& text, qsizetype longest);

/// How much of a note its field holds. A peer's record may bring a note of any length, which would
/// hold the window for seconds; one that is longer is shown cut, cannot be edited, and is kept
/// whole.
[[nodiscard]] qsizetype longestNoteText(RecordTarget target);

/// Says why a text that its field cannot hold whole is not edited.
[[nodiscard]] Label* overlongTextNotice(const AppLocalizations& l10n);

/// The text of a term's rendering or remark, with the controls that record, play and delete its
/// audio.
class TermNoteEditor final : public QWidget {
public:
    /// `topic` is the title of the note's section, which screen readers hear with each control,
    /// since the controls of the two notes have the same names.
    TermNoteEditor(const Ui& ui, KeyTermEditor& editor, RecordTarget target, TextField* field,
                   const QString& topic);

    void refresh();

private:
    Ui _ui;
    KeyTermEditor& _editor;
    RecordTarget _target;

    TextField* _field;
    Label* _readOnlyText;
    /// Says why a text that the field cannot hold whole is not edited.
    Label* _tooLong;
    IconButton* _record;
    Label* _elapsed;
    QWidget* _recordingLine;
    IconButton* _play;
    Label* _duration;
    IconButton* _deleteAudio;
    QWidget* _audioLine;
    /// The clock of a recording, or the audio's controls.
    QWidget* _secondLine;
};

} // namespace orvel
