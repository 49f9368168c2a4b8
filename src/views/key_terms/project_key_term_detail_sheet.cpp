/*
 * Shows one key term in a sheet: its word, rendering, remark, the places where it is marked and
 * its sources. The constructor builds the sections once, and refresh() fills them again whenever
 * the playback or the watched state changes. The term is looked up in the glossary each time, with
 * the copy from the opening as the fallback, so a sheet can also stand for a term that the
 * glossary lacks. Such a term is put together from its marks by showTakeTermMarkSheet. Editing is
 * offered just for a term that is in the glossary, to a user who may change it.
 */
#include "views/key_terms/project_key_term_detail_sheet.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "services/key_terms/active_glossary.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/state_refresher.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/key_terms/shown_text.h"
#include "views/key_terms/take_term_mark_section.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

namespace {

// The sheet already puts 16 between its sections, so the edit button adds the difference, 20 - 16
// = 4, as padding of its own.
constexpr int sectionGap = 16;
constexpr int editGap = 20;
/// Of the top corners, as the other sheets of a term have them.
constexpr int detailSheetRadius = 16;

/// A term that carries only what its marks know of it. It is never stored.
ProjectKeyTerm termForMissingGlossary(const TakeTermMark& mark,
                                      const TermSessionPublication* liveSession) {
    // The mark's own label comes first. If it is blank, the first label that is not blank among
    // the live session's marks of the same term is used: after " " in the mark, "" and then
    // "grace" in the session give "grace". Without any, the word stays empty.
    QString word = trim(mark.sourceLabel);
    if (liveSession && liveSession->value()) {
        for (const TakeTermMark& other : liveSession->value()->termMarks) {
            if (word.isEmpty() && other.termId == mark.termId) {
                word = trim(other.sourceLabel);
            }
        }
    }
    return {.id = mark.termId, .term = {.label = word}};
}

/// A rendering or a remark under its heading, with a button that plays its recording.
class TermNoteView final : public QWidget {
public:
    struct Options {
        QString heading;
        TextStyle style;
        qsizetype shownLength = shownWordLength;
        QString emptyLabel{};
    };

    // The tap reads the path at that moment, so the button plays whatever setNote stored last. The
    // playback is held by reference and must outlive this view.
    TermNoteView(const Ui& ui, TermAudioPlayback& playback, const Options& options)
        : _options(options),
          _play(new IconButton(
              {.tooltip = ui.l10n().playTooltip(),
               .color = colors::primary,
               .iconSize = termPlayIconSize,
               .onTap = [this, &playback] { playback.toggleTermPlayback(_audioPath); }})) {
        setLayout(
            column({.spacing = 4}, {sectionLabel(options.heading), row({expanded(_text), _play})}));
    }

    // May be called again at any time: text, style, button and icon are each set for both cases,
    // so nothing of the previous note remains.
    void setNote(const TermNote& note, bool isPlaying) {
        _audioPath = note.audioPath;
        // A rendering or remark may come from another install: no override of it may turn its
        // words around. Its lines stay.
        _text->setText(note.isEmpty() ? _options.emptyLabel
                                      : shownText(withoutDirectionalFormatting(note.text),
                                                  _options.shownLength));
        _text->setTextStyle(note.isEmpty() ? type::bodyMedium.muted().italic() : _options.style);
        _play->setVisible(note.hasAudio());
        _play->setIcon(termPlayIcon(isPlaying));
    }

private:
    Options _options;
    QString _audioPath;
    Label* _text = label({});
    IconButton* _play;
};

class ProjectKeyTermDetailSheet final : public Sheet {
public:
    // Takes passageInView out of the options before they are moved into the section of places. The
    // sections must exist before the first refresh(), which uses them without testing for null, so
    // that call comes last.
    ProjectKeyTermDetailSheet(const KeyTermsContext& app, ProjectKeyTerm term,
                              TermDetailOptions options)
        : Sheet(app.ui, SheetOptions{.padding = {24, 0, 24, 24},
                                     .spacing = sectionGap,
                                     .radius = detailSheetRadius}),
          _app(app),
          _term(std::move(term)),
          _passageInView(options.passageInView),
          _playback(createTermPlayback(app, this, u"project_key_term_detail_sheet"_s)) {
        const AppLocalizations& l10n = app.l10n();
        setAccessibleName(l10n.projectKeyTermsTitle());
        _rendering = new TermNoteView(ui(), _playback,
                                      {.heading = l10n.projectKeyTermTranslationSection(),
                                       .style = type::titleMedium,
                                       .emptyLabel = l10n.projectKeyTermsGroupUntranslated()});
        _remark = new TermNoteView(ui(), _playback,
                                   {.heading = l10n.projectKeyTermRemarkSection(),
                                    .style = type::bodyMedium,
                                    .shownLength = shownRemarkLength});

        add(column({.spacing = 6},
                   {row({.spacing = 6}, {iconView(Icon::Bookmarks, 16),
                                         expanded(label(l10n.projectKeyTermsTitle(),
                                                        type::labelMedium.muted(), 1))}),
                    _word, aligned(Align::Start, _noWord)}));
        add(_rendering);
        add(_remark);
        _places = new TakeTermMarkSection(app, _playback, _term.id, std::move(options));
        add(_places);
        add(_sources);
        _edit = new Button({.text = l10n.editAction(),
                            .icon = Icon::Edit,
                            .kind = ButtonKind::Tonal,
                            .height = 56,
                            .minWidth = 64,
                            .onTap = [this] { launch(openEditor()); }});
        // The action stands a little further off than the sections are apart.
        add(padded({0, editGap - sectionGap, 0, 0}, aligned(Align::Start, _edit)));

        // Starting or stopping a recording changes which play icon is right, so this too runs the
        // full refresh.
        connect(&_playback, &TermAudioPlayback::changed, this, &ProjectKeyTermDetailSheet::refresh);
        onStateChange(app, this, Topic::keyTerms | Topic::projects | Topic::identities,
                      [this] { refresh(); });
        refresh();
    }

private:
    // The live pointer is looked up anew on each run and not kept. If the term leaves the glossary
    // while the sheet is open, the sheet goes back to the copy from its opening, which later edits
    // do not update.
    void refresh() {
        const ProjectKeyTerm* live = liveKeyTerm(_app.state, _term.id);
        const ProjectKeyTerm& term = live ? *live : _term;
        // The word may come from another install: none of its overrides may turn the title around.
        _word->setTextOrHide(shownWord(term.term.label));
        // Uses the title's text, so it must follow the line that sets it. A term without a word
        // names the list by the general title.
        _places->setListName(_word->text().isEmpty() ? _app.l10n().projectKeyTermsTitle()
                                                     : _word->text());
        setShown(*_noWord, !term.term.hasLabel());
        _rendering->setNote(term.translation, _playback.isPlaying(term.translation.audioPath));
        _remark->setNote(term.remark, _playback.isPlaying(term.remark.audioPath));
        // An empty remark hides its whole section, while an empty rendering stays and says that it
        // is not yet translated.
        setShown(*_remark, term.remark.isNotEmpty());
        _sources->setSources(term.sources, _app.l10n());
        setShown(*_edit, live && mayEditActiveGlossary(_app.state));
    }

    // Runs the editor over the sheet and afterwards closes the sheet if the term is gone. The
    // project's id is taken before the wait, to be compared after it.
    QCoro::Task<> openEditor() {
        const QString projectId = _app.state.projects().activeProjectId();
        _playback.stopTermPlayback();
        // Looked up again at the tap; if the term has left the glossary, no editor opens and the
        // check below decides whether to close.
        if (const ProjectKeyTerm* term = liveKeyTerm(_app.state, _term.id)) {
            co_await guarded(this, openProjectKeyTermEditor(_app, *term, _passageInView));
        }
        // In another project the term may be missing merely because the glossary is a different
        // one. So its absence counts as a removal only while the same project is active.
        if (_app.state.projects().activeProjectId() == projectId &&
            !liveKeyTerm(_app.state, _term.id)) {
            dismiss();
        }
    }

    const KeyTermsContext& _app;
    // The term as it was when the sheet opened; its id finds the live one.
    ProjectKeyTerm _term;
    std::optional<QString> _passageInView;
    TermAudioPlayback& _playback;

    Label* _word = label({}, type::headlineSmall);
    TakeTermMarkSection* _places = nullptr;
    IconView* _noWord = iconView(Icon::MicOff);
    TermNoteView* _rendering = nullptr;
    TermNoteView* _remark = nullptr;
    // Reads _app, so it must stay declared after it: members are initialised in the order of their
    // declaration.
    TermSourcesSection* _sources = new TermSourcesSection(_app.sourceOpener);
    Button* _edit = nullptr;
};

} // namespace

// Copies the term into the sheet before returning, so the caller's object may end while the sheet
// is open.
QCoro::Task<> showProjectKeyTermDetailSheet(const KeyTermsContext& app, const ProjectKeyTerm& term,
                                            TermDetailOptions options) {
    return app.ui.sheets.show(new ProjectKeyTermDetailSheet(app, term, std::move(options)))
        .closed();
}

QCoro::Task<> showTakeTermMarkSheet(const KeyTermsContext& app, const TakeTermMark& mark,
                                    TermDetailOptions options) {
    // Answers with a task that is already done, so a caller that awaits it goes straight on.
    if (app.state.collections().isViewingCollection()) {
        return readyTask();
    }
    const ProjectKeyTerm* live = liveKeyTerm(app.state, mark.termId);
    // A copy in both cases, local to this call. The live session is read here because the options
    // are moved away in the next statement.
    const ProjectKeyTerm term =
        live ? *live : termForMissingGlossary(mark, options.liveSession.get());
    return showProjectKeyTermDetailSheet(app, term, std::move(options));
}

} // namespace orvel
