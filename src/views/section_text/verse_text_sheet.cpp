/*
 * Shows one take's section texts in a sheet and guards them against being lost on closing, on
 * saving and on application exit. showVerseTextSheet() creates the editor and hands it to the
 * sheet, which lays out its widgets first and then connects them to the editor's signals. Changes
 * of take, kind or sections lead to refresh(), while typing updates just the Save button. Close
 * and exit requests both go through mayLeave(), which may start the question about unsaved text;
 * its answer leads to save(), to dismiss() or back to the editor.
 */
#include "views/section_text/verse_text_sheet.h"

#include "models/formats/time_format.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/section_text/section_text_editor.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/context/app_lifecycle.h"
#include "views/identity/identity_label.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/section_text/section_audio_panel.h"
#include "views/section_text/section_list.h"
#include "views/section_text/section_text_context.h"
#include "views/section_text/section_text_menu.h"
#include "views/speech/verse_text_whole_take_help_row.h"

#include <QLoggingCategory>
#include <QResizeEvent>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(lcSectionText, "orvel.sectiontext")

/// In a narrower window the two kinds are told by their icons alone.
constexpr int labelledToggleMinWidth = 380;
constexpr int sheetCornerRadius = 16;
constexpr TextStyle updateStyle = type::bodySmall.colored(colors::outline);

// What the unsaved-text dialog can finish with. Cancelling has no value here, so it matches
// neither branch in askAboutUnsavedText() and the sheet stays open.
enum class UnsavedAction { save, discard };

/// The sheet around one editing session. It does not close over unsaved text without asking.
class VerseTextSheet : public Sheet {
public:
    VerseTextSheet(const SectionTextContext& app, std::unique_ptr<SectionTextEditor> editor,
                   VerseTextSheetOptions options);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void connectEditor();
    void refresh();
    void showKinds();
    void showLastUpdate();
    void showHelp();
    // Save is enabled while there is something to store and no save is running. Call this whenever
    // either may have changed.
    void showDirtyState() { _save->setEnabled(_editor.isDirty() && !_editor.isSaving()); }
    void openTermMark(const TakeTermMark& mark);
    QCoro::Task<> save();
    /// What is typed while a save runs would not be saved, so nothing can be typed then.
    void setEditable(bool editable);
    /// Whether the sheet may go. If not, the user is asked what to do with the texts.
    [[nodiscard]] bool mayLeave();
    [[nodiscard]] ExitAnswer answerExitRequest();
    QCoro::Task<> askAboutUnsavedText();

    // Members are initialised in the order they are declared, and the initialisers below already
    // use `_app` and `_editor`, so these two must stay above them.
    const SectionTextContext& _app;
    SectionTextEditor& _editor;
    VerseTextSheetOptions _options;
    SectionTextMenu _menu{ui(), _editor};
    // The segment's index is cast straight to SectionTextKind, and showKinds() casts the kind back
    // to an index. The order of the choices there must therefore match the enum's values.
    SegmentedButton* _kinds = new SegmentedButton(
        {.showsCheck = false, .fullWidth = true, .onChanged = [this](int index) {
             _editor.selectKind(static_cast<SectionTextKind>(index));
         }});
    IconButton* _more = new IconButton({.icon = Icon::MoreVert, .onTap = [this] { _menu.open(); }});
    IdentityLabel* _updatedBy = new IdentityLabel(_app, {});
    Label* _updateDot = label(u"·"_s, updateStyle);
    Label* _updatedAt = label({}, updateStyle, 1);
    VerseTextWholeTakeHelpRow* _help = new VerseTextWholeTakeHelpRow(_app.readAloud, {}, {});
    Button* _save = new Button(
        {.icon = Icon::Check, .height = 48, .iconSize = 20, .fullWidth = true, .onTap = [this] {
             launch(save());
         }});
    // Both are null until layOut() sets them, and setEditable() uses them without a check, so it
    // must not run earlier.
    QWidget* _top = nullptr;
    QWidget* _sections = nullptr;
    bool _isAsking = false;
    StateRefresher _refresher{_app, this, Topic::projects | Topic::activeProject,
                              [this] { refresh(); }};
};

// The base is constructed before the members, so its options read the parameters `app` and
// `editor`, not `_app` and `_editor`. Releasing the pointer later gives up ownership without
// deleting the editor, so the reference `_editor` stays valid.
VerseTextSheet::VerseTextSheet(const SectionTextContext& app,
                               std::unique_ptr<SectionTextEditor> editor,
                               VerseTextSheetOptions options)
    // A sheet that grew with each new marker would move the chips away from under the pointer.
    : Sheet(app.ui, SheetOptions{.padding = {16, 0, 16, 8},
                                 .maxHeight = 0.9,
                                 .fillsHeight = editor->marking().canEditMarkers()}),
      _app(app),
      _editor(*editor),
      _options(std::move(options)) {
    panel().setDecoration({.color = colors::surfaceContainerLow, .radius = sheetCornerRadius});
    // As the last child, it outlives the widgets that draw it.
    editor.release()->setParent(this);
    layOut();
    connectEditor();
    // With nothing to lose the sheet goes at once. Otherwise mayLeave() has refused, and a save
    // that succeeds or a discard dismisses the sheet later.
    onCloseRequest([this] {
        if (mayLeave()) {
            dismiss();
        }
    });
    app.lifecycle.onExitRequest(this, [this] { return answerExitRequest(); });
}

void VerseTextSheet::layOut() {
    // Kept as one widget so that setEditable() can switch off the kinds, the menu and the audio
    // panel together.
    _top = boxed(
        column({.padding = {16, 0, 16, 8}, .spacing = 8},
               {column({.spacing = 6}, {row({.spacing = 4}, {expanded(_kinds), _more}),
                                        row({.spacing = 4}, {_updatedBy, _updateDot, _updatedAt})}),
                new SectionAudioPanel(_app, _editor), _help}));
    header().add(_top);
    auto* sections = new SectionList(_app, _editor, *scroller());
    connect(sections, &SectionList::termMarkHeld, this, &VerseTextSheet::openTermMark);
    _sections = sections;
    add(sections);
    footer().add(padded({16, 8, 16, 12}, _save));
    _save->setVisible(!_editor.isReadOnly());
}

void VerseTextSheet::connectEditor() {
    const SectionTexts* texts = &_editor.texts();
    _refresher.on(&_editor, &SectionTextEditor::takeChanged);
    _refresher.on(texts, &SectionTexts::kindChanged);
    _refresher.on(texts, &SectionTexts::remapped);
    _refresher.on(texts, &SectionTexts::imported);
    // Each edit updates the Save button alone; a full refresh() per keystroke would also rebuild
    // the kinds, the last update and the help.
    connect(texts, &SectionTexts::textChanged, this, &VerseTextSheet::showDirtyState);
    connect(&_editor.playback(), &SectionPlayback::failed, this,
            [this](TakeAudioOpenFailure failure) {
                ui().snackBars.show(takeAudioFailureMessage(_app.l10n(), failure));
            });
}

// The kinds depend on the width, which Qt has already updated when this event arrives.
void VerseTextSheet::resizeEvent(QResizeEvent* event) {
    showKinds();
    Sheet::resizeEvent(event);
}

void VerseTextSheet::refresh() {
    _more->setTooltip(_app.l10n().moreActions());
    _save->setText(_app.l10n().saveButton());
    showKinds();
    showLastUpdate();
    showHelp();
    showDirtyState();
}

void VerseTextSheet::showKinds() {
    const auto choice = [this](SectionTextKind kind, Icon icon) {
        const QString name = sectionTextKindLabel(_app.l10n(), kind);
        // At a width of 379 the choices are icons with the name as a tooltip; from 380 on they
        // show the name beside the icon.
        return width() < labelledToggleMinWidth ? Choice{.icon = icon, .tooltip = name}
                                                : Choice{.text = name, .icon = icon};
    };
    // Back translation has to come first and transcription second, because the position is used as
    // the enum's value.
    _kinds->setChoices({choice(SectionTextKind::backTranslation, Icon::RecordVoiceOver),
                        choice(SectionTextKind::transcription, Icon::TextSnippet)});
    _kinds->setSelected(static_cast<int>(_editor.texts().kind()));
    // Its first text is who changed it last; a reader is told which text it edits.
    setAccessibleName(sectionTextKindLabel(_app.l10n(), _editor.texts().kind()));
}

void VerseTextSheet::showLastUpdate() {
    const TranslationRecording& take = _editor.take();
    const bool isTranscription = _editor.texts().kind() == SectionTextKind::transcription;
    // Each kind has its own author and time in the take, so switching kinds changes the whole
    // line.
    const QString& by = isTranscription ? take.txUpdatedBy : take.btUpdatedBy;
    const auto& at = isTranscription ? take.txUpdatedAt : take.btUpdatedAt;
    _updatedBy->set(
        {.authorFingerprint = by, .style = updateStyle, .iconSize = 14, .color = colors::outline});
    _updatedBy->setVisible(!by.isEmpty());
    // The dot separates name and time, so it needs both. With a time but no author, for example,
    // the time stands alone.
    _updateDot->setVisible(!by.isEmpty() && at);
    _updatedAt->setTextOrHide(at ? formatRelativeTime(*at, _app.clock.now(), _app.l10n())
                                 : QString());
}

void VerseTextSheet::showHelp() {
    const AppLocalizations& l10n = _app.l10n();
    if (_app.state.projects().activeProjectType() == ProjectType::ancient) {
        _help->setTexts(l10n.verseTextNoVerseMarkersHelp(), l10n.verseTextNoMarkersSpokenAncient());
    } else {
        _help->setTexts(l10n.verseTextNoSectionMarkersHelp(),
                        l10n.verseTextNoMarkersSpokenGeneral());
    }
    // The help is about adding markers, so it shows only when the take is laid out as a whole and
    // can be edited.
    _help->setVisible(_editor.isWholeTakeLayout() && !_editor.isReadOnly());
}

void VerseTextSheet::openTermMark(const TakeTermMark& mark) {
    // Without a handler a long press on a chip does nothing, and playback goes on. With one,
    // playback is paused before the handler takes over.
    if (_options.onOpenTermMark) {
        _editor.playback().pause();
        _options.onOpenTermMark(_editor.take(), mark);
    }
}

QCoro::Task<> VerseTextSheet::save() {
    // A second call during a running save returns here, so the texts are not written twice at
    // once.
    if (_editor.isSaving()) {
        co_return;
    }
    setEditable(false);
    // Success dismisses directly without going through mayLeave(), so no question follows. The
    // widgets stay disabled then, as the sheet is going away.
    if (co_await guarded(this, _editor.saveOffThread())) {
        dismiss();
        co_return;
    }
    setEditable(true);
    // The texts stay on screen, from where they can still be copied.
    ui().snackBars.showError(_app.l10n().takeAudioMissing());
}

// The Save button lies in the footer, outside both widgets, so showDirtyState() decides on it
// separately.
void VerseTextSheet::setEditable(bool editable) {
    _top->setEnabled(editable);
    _sections->setEnabled(editable);
    showDirtyState();
}

// The checks go from cheapest to leave to hardest: a closed sheet or unchanged texts hold nothing
// back, a running save refuses without a question because it dismisses the sheet itself when it
// succeeds, and only then is the user asked.
bool VerseTextSheet::mayLeave() {
    if (!isOpen() || !_editor.isDirty()) {
        return true;
    }
    if (_editor.isSaving()) {
        return false;
    }
    // The exchange sets the flag and returns its old value, so repeated close or exit requests
    // open just one dialog.
    if (!std::exchange(_isAsking, true)) {
        launch(askAboutUnsavedText());
    }
    return false;
}

ExitAnswer VerseTextSheet::answerExitRequest() {
    // These are the two cases in which the exit is not held up: nobody is there to answer, or a
    // save is already under way.
    const bool keepsNow = _app.lifecycle.isExitUnattended() || _editor.isSaving();
    if (keepsNow && isOpen() && _editor.isDirty()) {
        // Nobody will answer the question, or the save asked for would end with the application:
        // the texts would go with it.
        if (!_editor.save()) {
            qCWarning(lcSectionText) << "Unsaved texts could not be kept as the application ended";
        }
        // The exit goes ahead even if the save failed; the log entry is then the trace that is
        // left.
        return ExitAnswer::exit;
    }
    // Cancelling calls the exit off while the question is open. A sheet without unsaved text lets
    // the application go.
    return mayLeave() ? ExitAnswer::exit : ExitAnswer::cancel;
}

QCoro::Task<> VerseTextSheet::askAboutUnsavedText() {
    const AppLocalizations& l10n = _app.l10n();
    Sheet& dialog = ui().sheets.openDialog(
        {.title = l10n.profileDiscardTitle(), .message = l10n.profileDiscardBody()});
    dialog.addCancelAction();
    dialog.addAction(l10n.discardButton(), [&dialog] { dialog.finish(UnsavedAction::discard); });
    dialog.addPrimaryAction(l10n.saveButton(), [&dialog] { dialog.finish(UnsavedAction::save); });

    const auto answer = co_await guarded(this, dialog.result<UnsavedAction>());
    // Cleared before save() runs, so that after a failed save the next request to close can ask
    // again.
    _isAsking = false;
    if (answer == UnsavedAction::save) {
        co_await save();
    } else if (answer == UnsavedAction::discard) {
        dismiss();
    }
}

} // namespace

void showVerseTextSheet(const SectionTextContext& app, const TranslationRecording& take,
                        VerseTextSheetOptions options) {
    // The editor reads its type and read-only flag from `options` here, before the next statement
    // moves `options` into the sheet.
    auto editor = std::make_unique<SectionTextEditor>(app.editing, take, options.initialType,
                                                      options.readOnly);
    app.ui.sheets.show(new VerseTextSheet(app, std::move(editor), std::move(options)));
}

} // namespace orvel
