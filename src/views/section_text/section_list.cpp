#include "views/section_text/section_list.h"

#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/section_text/section_text_editor.h"
#include "utils/literals.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/keyed_column.h"
#include "views/section_text/section_row.h"
#include "views/section_text/section_text_context.h"
#include "views/section_text/verse_text_term_chip_line.h"

namespace orvel {

namespace {

constexpr std::chrono::milliseconds revealDuration{250};
/// More than a sheet shows at once.
constexpr qsizetype rowsPerBatch = 12;

/// By verses, and numbered where a take marks the same verses more than once.
QStringList rowKeysOf(const SectionTexts::Markers& markers) {
    QHash<QString, int> seen;
    QStringList keys;
    for (const TranslationVerseMarker& marker : markers) {
        const QString verses = u"%1-%2"_s.arg(marker.verseStart).arg(marker.lastVerse());
        keys.append(verses + u'#' + QString::number(seen[verses]++));
    }
    return keys;
}

} // namespace

SectionList::SectionList(const SectionTextContext& app, SectionTextEditor& editor,
                         ScrollColumn& scroller)
    : _app(app),
      _editor(editor),
      _scroller(scroller),
      _column(new KeyedColumn({.spacing = 8})),
      _empty(new EmptyState({})),
      _autoScrollGate(app.clock),
      _refresher(app, this,
                 Topic::keyTerms | Topic::projects | Topic::activeProject | Topic::collections,
                 [this] { refresh(); }) {
    setLayout(column({_column, _empty}));
    _nextBatch.setSingleShot(true);
    connect(&_nextBatch, &QTimer::timeout, this,
            [this] { showRows(_rows.size() + rowsPerBatch, _rows.size()); });

    const SectionTexts* texts = &editor.texts();
    _refresher.on(&editor, &SectionTextEditor::takeChanged);
    _refresher.on(&editor.dictation(), &SectionDictation::changed);
    _refresher.on(texts, &SectionTexts::kindChanged);
    const auto onSectionsReplaced = [this] {
        _autoScrollGate.resetLastItem();
        _refresher.request();
    };
    connect(texts, &SectionTexts::remapped, this, onSectionsReplaced);
    connect(texts, &SectionTexts::imported, this, onSectionsReplaced);
    connect(texts, &SectionTexts::textChanged, this, [this](int index) {
        if (SectionRow* section = _rows.value(index)) {
            section->showText();
        }
    });
    connect(&editor.dictation(), &SectionDictation::started, this, [this](int index) {
        showActivity();
        if (SectionRow* section = _rows.value(index)) {
            section->focusField();
        }
    });

    const SectionPlayback* playback = &editor.playback();
    connect(playback, &SectionPlayback::changed, this, &SectionList::showActivity);
    connect(playback, &SectionPlayback::revealRequested, this, &SectionList::reveal);
    connect(playback, &SectionPlayback::sectionReached, this, [this](int index) {
        if (_autoScrollGate.shouldAutoScrollTo(index)) {
            reveal(index);
        }
    });
    connect(&scroller.scrollBar(), &ThinScrollBar::userScrollStarted, this,
            [this] { _autoScrollGate.onUserScrollStart(); });
    connect(&scroller.scrollBar(), &ThinScrollBar::userScrollEnded, this,
            [this] { _autoScrollGate.onUserScrollEnd(); });
}

void SectionList::refresh() {
    // The spare rows leave room for new sections without pushing out one that is being typed in.
    showRows(_rows.size() + rowsPerBatch, 0);
    const bool hasVerses = _app.state.projects().activeProjectType() == ProjectType::ancient;
    _empty->set({.icon = Icon::BookmarkBorder,
                 .message = hasVerses ? _app.l10n().verseTextNoVerseMarkersHelp()
                                      : _app.l10n().verseTextNoSectionMarkersHelp()});
    _empty->setVisible(_rows.isEmpty());
}

void SectionList::showRows(qsizetype count, qsizetype firstStale) {
    const QStringList keys = rowKeysOf(_editor.texts().markers());
    const auto termGroups = _editor.termChipGroups();
    const KeyTermMap terms = _app.state.keyTerms().activeProjectKeyTerms();
    const bool isTranscription = _editor.texts().kind() == SectionTextKind::transcription;
    _rows.clear();
    _column->sync(
        keys.mid(0, count), std::identity(), [this](const QString&) { return createRow(); },
        [&](SectionRow& section, const QString&) {
            const int index = static_cast<int>(_rows.size());
            _rows.append(&section);
            if (index >= firstStale) {
                section.setIndex(index);
                section.showText();
                section.showActivity();
                section.termChips().setGroups(termGroups.value(index), terms, isTranscription);
            }
        });
    if (_rows.size() < keys.size()) {
        _nextBatch.start();
    }
}

SectionRow* SectionList::createRow() {
    auto* section = new SectionRow(_app.ui, _editor);
    connect(section, &SectionRow::submitted, this, &SectionList::moveOnFrom);
    connect(&section->termChips(), &VerseTextTermChipLine::groupTapped, &_editor,
            &SectionTextEditor::seekToTerm);
    connect(&section->termChips(), &VerseTextTermChipLine::markHeld, this,
            &SectionList::termMarkHeld);
    return section;
}

void SectionList::showActivity() {
    std::ranges::for_each(std::as_const(_rows), &SectionRow::showActivity);
}

void SectionList::moveOnFrom(int index) {
    if (SectionRow* next = _rows.value(index + 1)) {
        next->focusField();
        _editor.playback().activate(index + 1);
    }
}

void SectionList::reveal(int index) {
    if (index >= _rows.size()) {
        showRows(index + 1, _rows.size());
    }
    if (const SectionRow* section = _rows.value(index)) {
        _scroller.reveal(*section, 0.5, revealDuration);
    }
}

} // namespace orvel
