#include "views/section_text/section_row.h"

#include "scripture/verse_text.h"
#include "services/section_text/section_text_editor.h"
#include "utils/text.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/section_text/verse_text_term_chip_line.h"

#include <QPainter>

namespace orvel {

namespace {

constexpr int badgeSize = 40;
/// Of a text too long to change here: enough to tell it by, and the note under it stays in view.
constexpr qsizetype shownStartOfALongText = 300;
constexpr QColor accent = colors::scriptureAccent;
/// Of the hint in an empty field, and of its keyboard.
QColor hintColor() {
    return faded(colors::onSurfaceVariant, 0.45);
}

Decoration frameFor(bool isActive) {
    return {.color = faded(accent, isActive ? 0.08 : 0),
            .radius = 10,
            .border = faded(accent, isActive ? 0.3 : 0),
            .borderWidth = 1.5};
}

Decoration editableBox() {
    return {.color = faded(colors::surfaceContainerHighest, 0.35),
            .radius = 8,
            .border = faded(colors::outlineVariant, 0.6)};
}

} // namespace

/// The verse number on a disc, which shows a speaker while the verse plays by itself.
class SectionRow::VerseBadge : public QWidget {
public:
    VerseBadge() { setFixedSize(badgeSize, badgeSize); }

    void set(const QString& verses, bool isActive, bool isSounding) {
        // Set at every verse that playback reaches, whose number stays as it was.
        setAccessibleNameIfChanged(*this, verses);
        _verses = verses;
        _isActive = isActive;
        _isSounding = isSounding;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawBox(painter, rect(),
                {.color = _isActive ? faded(accent, 0.15) : colors::surfaceContainerHighest,
                 .radius = fullyRound});
        if (_isSounding) {
            drawIcon(painter, rect(), Icon::VolumeUp, accent, 18);
            return;
        }
        drawText(painter, rect(), _verses,
                 type::labelSmall.bold().colored(_isActive ? accent : colors::onSurfaceVariant),
                 {.align = TextAlign::Center, .direction = Qt::LeftToRight});
    }

private:
    QString _verses;
    bool _isActive = false;
    bool _isSounding = false;
};

SectionRow::SectionRow(const Ui& ui, SectionTextEditor& editor)
    : Tappable({.decoration = frameFor(false)}),
      _ui(ui),
      _editor(editor),
      _badge(new VerseBadge),
      _field(new TextField(
          {.hintColor = hintColor(),
           .iconColor = hintColor(),
           .iconSize = 18,
           .maxLines = 0,
           .enterSubmits = true,
           .maxLength = static_cast<int>(maxImportedVerseTextLength),
           .style = type::bodyMedium,
           .dense = true,
           .box = editor.isReadOnly() ? Decoration() : editableBox(),
           .readOnly = editor.isReadOnly(),
           .onChanged = [this](const QString& text) { _editor.texts().setText(_index, text); },
           .onSubmit = [this] { emit submitted(_index); }})),
      _termChips(new VerseTextTermChipLine(ui)),
      _microphone(new IconButton(
          {.iconSize = 22, .onTap = [this] { _editor.toggleVoiceTyping(_index); }})) {
    setLayout(row({.padding = {8, 6}, .align = Align::Start},
                  {padded({0, 4, 8, 0}, _badge), expanded(column({_field, _termChips})),
                   padded({4, 0, 0, 0}, _microphone)}));
    // It takes taps but no focus, and no hover look, which would dim the text being typed.
    setInteractive(false);
    setOnTap([this] {
        _editor.playback().selectVerse(_index);
        focusField();
    });
}

void SectionRow::showText() {
    const AppLocalizations& l10n = _ui.l10n();
    const QString text = _editor.texts().text(_index);
    // Laid out whole, a text far past the limit could hold the window for minutes.
    const bool editable = _editor.texts().isEditable(_index);
    const bool readOnly = _editor.isReadOnly() || !editable;
    // A text that cannot be changed here shows without the overrides by which one from another
    // install could turn its words around. One being typed keeps every character it holds.
    const QString shown =
        editable ? text : trimEnd(truncateText(text, shownStartOfALongText)) + u'…';
    _field->setText(readOnly ? withoutDirectionalFormatting(shown) : shown);
    _field->setReadOnly(readOnly);
    _field->setHelper(editable ? QString() : l10n.verseTextTooLongToChange());
    if (!_editor.isReadOnly()) {
        _field->setIcon(text.isEmpty() ? Icon::Keyboard : Icon::None);
        _field->setHint(_editor.offersVoiceTyping() ? l10n.verseTextEmptyHintTypeOrSpeak()
                                                    : l10n.verseTextEmptyHintTypeHere());
    }
}

void SectionRow::showActivity() {
    const SectionPlayback& playback = _editor.playback();
    const bool isActive = playback.activeIndex() == _index;
    setDecoration(frameFor(isActive));

    _badge->setVisible(!_editor.isWholeTakeLayout());
    const QString verses = _editor.texts().markers().value(_index).label();
    _badge->set(verses, isActive, isActive && playback.isPlaying() && playback.selection());
    // The row is the group of its verse's controls, so that a reader tells its voice typing from
    // the next verse's. Naming the field lays its text out again, and playback shows the activity
    // of every row at each verse it reaches.
    if (const QString name = _ui.l10n().verseChipName(verses); name != accessibleName()) {
        _field->setName(name);
        setAccessibleName(name);
    }

    const bool isListening = _editor.dictation().isListeningTo(_index);
    _microphone->setVisible(_editor.offersVoiceTyping() && _editor.texts().isEditable(_index));
    _microphone->setTooltip(_ui.l10n().voiceTypingTooltip());
    _microphone->setIcon(isListening ? Icon::Stop : Icon::Mic);
    _microphone->setPressedState(isListening);
    _microphone->setKind(isListening ? ButtonKind::Tonal : ButtonKind::Text);
    const QColor idle = isActive ? colors::primary : faded(colors::onSurfaceVariant, 0.5);
    _microphone->setColor(isListening ? colors::error : idle);
}

void SectionRow::focusField() {
    _field->setFocus();
}

} // namespace orvel
