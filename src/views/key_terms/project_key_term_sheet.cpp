/*
 * Builds the sheet in which one key term is added, edited, viewed or deleted, and keeps its
 * controls in step with a KeyTermEditor that holds the form and decides what is allowed. Input
 * from the controls goes to the editor; its changed signal brings everything back through one
 * refresh that sets the controls anew. The editor's finished signals close the sheet, and its
 * notices become snack bars. The two functions at the end open the sheet and hand back a task that
 * lasts until it has closed.
 */
#include "views/key_terms/project_key_term_sheet.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "scripture/reference_format.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/key_term_editor.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/refresh/installed_content.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/app_lifecycle.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/shown_text.h"
#include "views/key_terms/term_note_editor.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

namespace {

// The parameters live in the coroutine's frame, so the term is taken by value and the context by
// pointer; the context itself must outlive the load.
QCoro::Task<TermPassageLookup> loadTermPassages(const KeyTermsContext* app, ProjectKeyTerm term) {
    // Held in a local for the whole wait, because the sources below receive only a reference to
    // the service.
    const std::shared_ptr<ContentBundleService> bundles = app->makeBundles();
    const InstalledContent& content = app->content;
    co_return co_await loadTermPassageRefreshSources({.bundles = *bundles,
                                                      .guides = content.guides,
                                                      .dictionary = content.dictionary,
                                                      .translationWords = content.translationWords,
                                                      .storage = content.storage,
                                                      .fingerprints = content.fingerprints},
                                                     std::move(term));
}

// The switch has no default, so a compiler can warn when a new notice lacks a text. saveFailed
// leaves the switch and shares the final return with any value outside the enumeration.
QString textOf(TermEditorNotice notice, const AppLocalizations& l10n) {
    switch (notice) {
    case TermEditorNotice::sourceRequired:
        return l10n.projectKeyTermSourceRequired();
    case TermEditorNotice::deleteFailed:
        return l10n.projectKeyTermDeleteFailed();
    case TermEditorNotice::duplicate:
        return l10n.projectKeyTermSeedAlreadyAdded();
    case TermEditorNotice::passageFromSource:
        return l10n.projectKeyTermPassageFromSource();
    case TermEditorNotice::refreshSourceMissing:
        return l10n.projectKeyTermRefreshSourceMissing();
    case TermEditorNotice::passagesUnchanged:
        return l10n.projectKeyTermPassagesUnchanged();
    case TermEditorNotice::passagesUpdated:
        return l10n.projectKeyTermPassagesUpdated();
    case TermEditorNotice::saveFailed:
        break;
    }
    return l10n.projectKeyTermSaveFailed();
}

// Takes its argument by value since the coroutine is still suspended after the caller's expression
// has ended.
QCoro::Task<bool> confirmDiscard(Ui ui) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog(
        {.title = l10n.profileDiscardTitle(), .message = l10n.profileDiscardBody()});
    dialog.addCancelAction()->setIcon(Icon::Close);
    dialog.addAction({.text = l10n.discardButton(),
                      .icon = Icon::DeleteOutline,
                      .kind = ButtonKind::Text,
                      .color = colors::error,
                      .onTap = [&dialog] { dialog.finish(true); }});
    // Only the discard action finishes with a value, so a result that is present means yes and an
    // empty one means keep editing. The bool inside is never read.
    co_return (co_await dialog.result<bool>()).has_value();
}

// The details open first and the dialog second, so that closing the message leaves the existing
// term in view.
void showAlreadyAdded(const KeyTermsContext& app, const ProjectKeyTerm& term,
                      const std::optional<QString>& passageInView) {
    showProjectKeyTermDetailSheet(app, term, {.passageInView = passageInView});
    Sheet& dialog = app.ui.sheets.openDialog(
        {.title = app.l10n().projectKeyTermSeedAlreadyAdded(), .icon = Icon::Bookmarks});
    Button* done = dialog.addAction(app.l10n().doneButton(), [&dialog] { dialog.dismiss(); });
    done->setIcon(Icon::Check);
    dialog.setPrimaryAction(done);
}

/// A notice stands above the alternative that it explains. The title names the field below it.
FlexLayout* section(const QString& title, QWidget* content, QWidget* alternative = nullptr,
                    QWidget* notice = nullptr) {
    Label* heading = sectionLabel(title);
    // Ties the heading to the main content only; the alternative and the notice get no such link.
    makeBuddy(*heading, *content);
    return column({.spacing = 6}, {heading, content, notice, alternative});
}

// Keeps no copy of the form: what is shown is read from _editor on each refresh. The sheet
// dismisses itself only on the editor's finished and finishedAsDuplicate signals.
class ProjectKeyTermSheet final : public Sheet {
public:
    // The title reads options.existing while the base is built, which comes before the options are
    // moved into _editor. In the body, the fields and actions must exist before refresh() runs, as
    // it dereferences all of them.
    ProjectKeyTermSheet(const KeyTermsContext& app, KeyTermEditorOptions options)
        : Sheet(app.ui,
                SheetOptions{.title = options.existing ? app.l10n().projectKeyTermEditTitle()
                                                       : app.l10n().projectKeyTermAdd(),
                             .padding = {24, 4, 24, 8},
                             .spacing = 16}),
          _app(app),
          _editor(app.state, app.recording, app.termAudioFolders, std::move(options),
                  [ui = app.ui] { return confirmDiscard(ui); }) {
        addFields();
        addActions();
        followEditor();
        // A request to close is passed to the editor, which holds the confirmDiscard callback; the
        // sheet stays open until the editor reports that it has finished.
        onCloseRequest([this] { launch(_editor.requestClose()); });
        // The context object is the editor, not the sheet: as a member it is destroyed before the
        // sheet's QObject base, and the connection ends with it, so the handler cannot reach a
        // dead editor.
        connect(&app.lifecycle, &AppLifecycle::hidden, &_editor,
                [this] { launch(_editor.flushForLifecycle()); });
        app.lifecycle.onExitRequest(&_editor, [this] {
            // Exit is held back only if the sheet is open and the editor asks for it. For a closed
            // sheet the first test fails and holdExit is not called at all.
            return isOpen() && _editor.holdExit(_app.quitBarrier) ? ExitAnswer::cancel
                                                                  : ExitAnswer::exit;
        });
        refresh();
    }

private:
    // Overrides any dense or onSubmit value of the caller. _save is still null when the fields are
    // made; the handler reads it through this at the time of submitting, when addActions() has set
    // it.
    TextField* createField(const QString& name, TextFieldOptions options) {
        options.dense = true;
        options.onSubmit = [this] { _save->click(); };
        auto* field = new TextField(std::move(options));
        field->setObjectName(name);
        return field;
    }

    /// The editor of one note, whose field is named by the title of the note's section.
    TermNoteEditor* createNoteEditor(RecordTarget target, const QString& name, const QString& topic,
                                     TextFieldOptions options) {
        options.name = topic;
        // The limit follows the target, so the translation and the remark may differ in length; a
        // maxLength set by the caller is replaced.
        options.maxLength = int(longestNoteText(target));
        return new TermNoteEditor(ui(), _editor, target, createField(name, std::move(options)),
                                  topic);
    }

    // The order of the add() calls is the order on the sheet. Callbacks bound here keep a plain
    // pointer to _editor, so they must not run after the sheet is gone.
    void addFields() {
        const AppLocalizations& l10n = _app.l10n();
        // Each field is named by the title above it: the two words share one hint.
        _source =
            createField(u"projectKeyTermSourceField"_s,
                        {.hint = l10n.projectKeyTermWordHint(),
                         .name = l10n.projectKeyTermSourceSection(),
                         .maxLength = int(shownWordLength),
                         .autofocus = _editor.isNewTerm(),
                         .onChanged = std::bind_front(&KeyTermEditor::setSourceText, &_editor)});
        _rendering = createNoteEditor(RecordTarget::translation, u"projectKeyTermRenderingField"_s,
                                      l10n.projectKeyTermTranslationSection(),
                                      {.hint = l10n.projectKeyTermWordHint()});
        _remark = createNoteEditor(RecordTarget::remark, u"projectKeyTermRemarkField"_s,
                                   l10n.projectKeyTermRemarkSection(),
                                   {.hint = l10n.projectKeyTermRemarkHint(), .maxLines = 3});

        _sourceTooLong = overlongTextNotice(l10n);
        // The field and the read-only label share one heading, and refresh() shows exactly one of
        // them.
        add(section(l10n.projectKeyTermSourceSection(), _source, _readOnlySource, _sourceTooLong));
        add(section(l10n.projectKeyTermTranslationSection(), _rendering));
        _passage = new SwitchRow(
            {.title = l10n.projectKeyTermAppliesHere(),
             .subtitleLines = 2,
             .icon = Icon::ArticleOutlined,
             .padding = {0, 4},
             .dense = true,
             .onChanged = std::bind_front(&KeyTermEditor::setAppliesToPassage, &_editor)});
        _passage->setObjectName(u"projectKeyTermAppliesSwitch"_s);
        _refreshPassages =
            new Button({.text = l10n.projectKeyTermRefreshPassages(),
                        .icon = Icon::Sync,
                        .kind = ButtonKind::Tonal,
                        .height = 48,
                        .onTap = [this] {
                            // The lambda is not a coroutine itself: it only starts
                            // loadTermPassages and returns the task. Pointer and term are copied
                            // into that task's frame, so the load does not depend on the closure
                            // staying alive.
                            launch(_editor.refreshPassages([app = &_app](ProjectKeyTerm term) {
                                return loadTermPassages(app, std::move(term));
                            }));
                        }});
        _refreshPassages->setObjectName(u"projectKeyTermRefreshPassages"_s);
        // The switch belongs to the remark's note, closer to it than the sections are apart.
        add(column({.spacing = 8}, {section(l10n.projectKeyTermRemarkSection(), _remark), _passage,
                                    row({}, {_refreshPassages, spacer()})}));
        add(_sources);
    }

    // Save and Done sit side by side in the footer but never show together: refresh() gives Save
    // to a term that may be edited and Done to one that may not.
    void addActions() {
        const AppLocalizations& l10n = _app.l10n();
        _delete = new IconButton({.icon = Icon::DeleteOutline,
                                  .tooltip = l10n.deleteAction(),
                                  .color = colors::error,
                                  .onTap = [this] { launch(confirmDelete()); }});
        _save = new Button({.text = l10n.saveButton(),
                            .icon = Icon::Check,
                            .height = 56,
                            .minWidth = 64,
                            .onTap = [this] { launch(_editor.save()); }});
        // Asks to close instead of calling dismiss(), which would bypass the editor.
        _done = new Button({.text = l10n.doneButton(),
                            .icon = Icon::Check,
                            .kind = ButtonKind::Text,
                            .height = 48,
                            .onTap = [this] { requestClose(); }});
        footer().add(row({.padding = {12, 12, 24, 16}}, {_delete, spacer(), _save, _done}));
    }

    void followEditor() {
        connect(&_editor, &KeyTermEditor::changed, this, &ProjectKeyTermSheet::refresh);
        connect(&_editor, &KeyTermEditor::finished, this, &Layer::dismiss);
        connect(&_editor, &KeyTermEditor::finishedAsDuplicate, this,
                [this](const ProjectKeyTerm& existing) {
                    // This sheet is dismissed before the existing term opens, so the two do not
                    // stack. The next line still uses _app, _editor and the signal's argument, so
                    // dismiss() must not destroy the sheet at once.
                    dismiss();
                    showAlreadyAdded(_app, existing, _editor.form().passageInView);
                });
        connect(&_editor, &KeyTermEditor::noticed, this,
                [this](TermEditorNotice notice) { say(textOf(notice, _app.l10n())); });

        // The recorder reports through signals of its own, which is why these messages are not
        // among the cases of textOf().
        const TermVoiceRecorder* recorder = &_editor.recorder();
        connect(recorder, &TermVoiceRecorder::microphoneDenied, this,
                [this] { say(_app.l10n().projectKeyTermMicDenied()); });
        connect(recorder, &TermVoiceRecorder::recordingLost, this,
                [this] { say(_app.l10n().projectKeyTermRecordingLost()); });
        connect(recorder, &TermVoiceRecorder::recordingFailed, this,
                [this](const RecordingFailure& failure) {
                    say(recordingFailedMessage(_app.l10n(), failure));
                });
        reportTermPlaybackFailures(ui(), _editor.playback());
    }

    void say(const QString& text) const { ui().snackBars.show(text); }

    // Runs once at construction and again on every change. Since any state can follow any other,
    // each control is set in both directions, shown or hidden, enabled or disabled.
    void refresh() {
        // Null when there is no term to show; the label and the list of sources then fall back to
        // empty.
        const ProjectKeyTerm* term = _editor.shownTerm();
        const bool mayEdit = _editor.mayEdit();
        // A word longer than its field is shown as one that cannot be edited, as the notes are.
        const QString& sourceText = _editor.form().sourceText;
        const bool sourceFits = sourceText.size() <= shownWordLength;
        // Kept apart from mayEditSource so that the notice appears only where length is the sole
        // obstacle. A word one character over shownWordLength in an unlocked term hides the field
        // and shows label and notice; a short word in a locked term shows the label alone.
        const bool mayChangeSource = mayEdit && !_editor.isSourceSideLocked();
        const bool mayEditSource = mayChangeSource && sourceFits;
        // An overlong word is never put into the field, whose maxLength is the same limit; the
        // label below takes the form's text instead.
        _source->setText(sourceFits ? sourceText : QString());
        setShown(*_source, mayEditSource);
        _readOnlySource->setText(readOnlyTermText(
            !sourceFits ? sourceText : (term ? term->term.label : QString()), shownWordLength));
        setShown(*_readOnlySource, !mayEditSource);
        setShown(*_sourceTooLong, mayChangeSource && !sourceFits);
        _rendering->refresh();
        _remark->refresh();
        refreshPassage();
        _sources->setSources(term ? term->sources : QList<TermSourcePointer>(), _app.l10n());

        // Three separate questions: whether refreshing applies to this term at all, whether it can
        // start now, and whether it is running.
        setShown(*_refreshPassages, _editor.offersPassageRefresh());
        _refreshPassages->setEnabled(_editor.canRefreshPassages());
        _refreshPassages->setBusy(_editor.isRefreshing());

        // A new term has nothing stored to delete, so the button is hidden, not just disabled.
        setShown(*_delete, mayEdit && !_editor.isNewTerm());
        _delete->setEnabled(_editor.canDelete());
        setShown(*_save, mayEdit);
        _save->setEnabled(_editor.canSave());
        setShown(*_done, !mayEdit);
    }

    void refreshPassage() {
        const auto passage = _editor.passageSwitch();
        setShown(*_passage, passage.has_value());
        // With no passage the row is hidden and its old text left as it is; the next passage
        // overwrites subtitle, state and enabling together.
        if (!passage) {
            return;
        }
        // A reference that cannot be formatted for the current language is shown in its raw index
        // form, so the subtitle is not left blank.
        const QString reference =
            formatIndexReferences(passage->indexReference, ui().localization.language())
                .value_or(passage->indexReference);
        // A seeded passage adds its origin after a dot: reference "A" reads "A · " followed by the
        // note, while an unseeded one reads just "A".
        _passage->setSubtitle(passage->isSeeded ? reference + u" · "_s +
                                                      _app.l10n().projectKeyTermPassageFromSource()
                                                : reference);
        _passage->setChecked(passage->isOn);
        _passage->setEnabled(_editor.mayEdit() && !_editor.isBusy());
    }

    QCoro::Task<> confirmDelete() {
        const AppLocalizations& l10n = _app.l10n();
        // The wait is tied to this sheet through guarded, because the step after it uses _editor,
        // a member that goes when the sheet does.
        if (co_await guarded(this, showDestructiveConfirm(ui(), l10n.projectKeyTermDeleteTitle(),
                                                          l10n.projectKeyTermDeleteMessage(),
                                                          l10n.deleteAction()))) {
            co_await _editor.deleteTerm();
        }
    }

    // Only a reference, so the context must outlive the sheet. It is declared first because the
    // initializer of _sources reads it.
    const KeyTermsContext& _app;
    KeyTermEditor _editor;

    TextField* _source = nullptr;
    Label* _readOnlySource = label({}, type::bodyLarge);
    Label* _sourceTooLong = nullptr;
    TermNoteEditor* _rendering = nullptr;
    TermNoteEditor* _remark = nullptr;
    SwitchRow* _passage = nullptr;
    Button* _refreshPassages = nullptr;
    TermSourcesSection* _sources = new TermSourcesSection(_app.sourceOpener);
    IconButton* _delete = nullptr;
    Button* _save = nullptr;
    Button* _done = nullptr;
};

} // namespace

// Not a coroutine: the sheet is built and shown during the call itself, and only the returned task
// waits for it to close.
QCoro::Task<> showProjectKeyTermSheet(const KeyTermsContext& app, KeyTermEditorOptions options) {
    return app.ui.sheets.show(new ProjectKeyTermSheet(app, std::move(options))).closed();
}

QCoro::Task<> openProjectKeyTermEditor(const KeyTermsContext& app, const ProjectKeyTerm& term,
                                       const std::optional<QString>& passageInView) {
    // Without an active project no sheet opens, and the caller gets a task that is already
    // complete, so awaiting it is harmless.
    if (!app.state.projects().activeProject()) {
        return readyTask();
    }
    return showProjectKeyTermSheet(app, {.existing = term, .passageInView = passageInView});
}

} // namespace orvel
