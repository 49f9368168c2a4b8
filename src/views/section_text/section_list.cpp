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

#include <QApplication>
#include <QScrollBar>

namespace orvel {

namespace {

constexpr std::chrono::milliseconds revealDuration{250};
constexpr int rowSpacing = 8;
/// Several sheets full: the view scrolls a long way before rows must be made.
constexpr int madeRows = 48;
/// In pixels from the top of one row to the next, until the first rows have been measured.
constexpr int assumedRowPitch = 76;
/// About a sheet full: each row takes a field and its chips to make.
constexpr int rowsMadePerTurn = 8;

/// By verses, and numbered where a take marks the same verses more than once.
QList<SectionList::RowKey> rowKeysOf(const SectionTexts::Markers& markers) {
    QHash<std::pair<int, int>, int> seen;
    seen.reserve(markers.size());
    QList<SectionList::RowKey> keys;
    keys.reserve(markers.size());
    for (const TranslationVerseMarker& marker : markers) {
        const std::pair verses(marker.verseStart, marker.lastVerse());
        keys.append({verses.first, verses.second, seen[verses]++});
    }
    return keys;
}

QWidget* roomFor() {
    auto* room = new QWidget;
    room->setFixedHeight(0);
    return room;
}

int heightOfRows(qsizetype count, int pitch) {
    return static_cast<int>(std::min<qint64>(qint64{count} * pitch, QWIDGETSIZE_MAX / 2));
}

} // namespace

SectionList::SectionList(const SectionTextContext& app, SectionTextEditor& editor,
                         ScrollColumn& scroller)
    : _app(app),
      _editor(editor),
      _scroller(scroller),
      _above(roomFor()),
      _column(new KeyedColumn({.spacing = rowSpacing})),
      _below(roomFor()),
      _empty(new EmptyState({})),
      _rowsKept(rowsMadePerTurn),
      _rowPitch(assumedRowPitch),
      _autoScrollGate(app.clock),
      _refresher(app, this,
                 Topic::keyTerms | Topic::projects | Topic::activeProject | Topic::collections,
                 [this] { refresh(); }) {
    setLayout(column({_above, _column, _below, _empty}));
    _rowsComing.setSingleShot(true);
    connect(&_rowsComing, &QTimer::timeout, this, &SectionList::makeMoreRows);
    _scrollFollower.setSingleShot(true);
    connect(&_scrollFollower, &QTimer::timeout, this, &SectionList::followScroll);
    connect(scroller.verticalScrollBar(), &QScrollBar::valueChanged, &_scrollFollower,
            qOverload<>(&QTimer::start));

    const SectionTexts* texts = &editor.texts();
    _refresher.on(&editor, &SectionTextEditor::takeChanged);
    _refresher.on(texts, &SectionTexts::kindChanged);
    const auto onSectionsReplaced = [this] {
        _autoScrollGate.resetLastItem();
        _refresher.request();
    };
    connect(texts, &SectionTexts::remapped, this, onSectionsReplaced);
    connect(texts, &SectionTexts::imported, this, onSectionsReplaced);
    connect(texts, &SectionTexts::textChanged, this, [this](int index) {
        if (SectionRow* section = rowOf(index)) {
            section->showText();
        }
    });
    // Voice typing that comes, goes or listens changes what the rows offer, not which rows there
    // are: going through every section again for it would hold the window on a long take.
    connect(&editor.dictation(), &SectionDictation::changed, this, [this] {
        for (SectionRow* section : std::as_const(_rows)) {
            section->showText();
            section->showActivity();
        }
    });
    connect(&editor.dictation(), &SectionDictation::started, this, [this](int index) {
        showActivity();
        makeRowsAround(index);
        if (SectionRow* section = rowOf(index)) {
            section->focusField();
        }
    });

    followPlaybackOf(editor.playback());
}

void SectionList::followPlaybackOf(const SectionPlayback& playback) {
    connect(&playback, &SectionPlayback::changed, this, &SectionList::showActivity);
    connect(&playback, &SectionPlayback::revealRequested, this, &SectionList::reveal);
    connect(&playback, &SectionPlayback::sectionReached, this, [this](int index) {
        if (_autoScrollGate.shouldAutoScrollTo(index)) {
            followPlayback(index);
        }
    });
    _playbackFollower.setSingleShot(true);
    connect(&_playbackFollower, &QTimer::timeout, this, [this] {
        if (const auto index = std::exchange(_reachedMeanwhile, std::nullopt)) {
            followPlayback(*index);
        }
    });
    // A section reached before the user took the list is not followed once they have.
    connect(&_scroller.scrollBar(), &ThinScrollBar::userScrollStarted, this, [this] {
        _autoScrollGate.onUserScrollStart();
        _reachedMeanwhile.reset();
    });
    connect(&_scroller.scrollBar(), &ThinScrollBar::userScrollEnded, this,
            [this] { _autoScrollGate.onUserScrollEnd(); });
}

void SectionList::refresh() {
    _keys = rowKeysOf(_editor.texts().markers());
    _termGroups = _editor.termChipGroups();
    _terms = _app.state.keyTerms().activeProjectKeyTerms();
    _rows.clear();
    showRows(_first);
    if (_rowsKept < madeRows) {
        _rowsComing.start();
    }
    const bool hasVerses = _app.state.projects().activeProjectType() == ProjectType::ancient;
    _empty->set({.icon = Icon::BookmarkBorder,
                 .message = hasVerses ? _app.l10n().verseTextNoVerseMarkersHelp()
                                      : _app.l10n().verseTextNoSectionMarkersHelp()});
    _empty->setVisible(_keys.isEmpty());
}

void SectionList::makeMoreRows() {
    _rowsKept = std::min(madeRows, _rowsKept + rowsMadePerTurn);
    showRows(_first);
    if (_rowsKept < madeRows) {
        _rowsComing.start();
    }
}

void SectionList::showRows(int first) {
    const auto count = static_cast<int>(_keys.size());
    first = std::clamp(first, 0, std::max(0, count - _rowsKept));
    const int end = std::min(count, first + _rowsKept);
    // The keyboard must not move on to another section while the user scrolls away from this one.
    if (QWidget* focused = QApplication::focusWidget()) {
        const SectionRow* holder = rowOf(_first);
        for (int index = _first; holder; holder = rowOf(++index)) {
            if ((index < first || index >= end) && holder->isAncestorOf(focused)) {
                focused->clearFocus();
            }
        }
    }
    const bool isTranscription = _editor.texts().kind() == SectionTextKind::transcription;
    const QList<SectionRow*> shown = std::exchange(_rows, {});
    const int shownFirst = std::exchange(_first, first);
    // Only the rows made are named: a take may have tens of thousands of sections.
    QStringList keys;
    keys.reserve(end - first);
    for (const RowKey& key : _keys.mid(first, end - first)) {
        keys.append(QString::number(key.verseStart) + u'-' + QString::number(key.lastVerse) + u'#' +
                    QString::number(key.occurrence));
    }
    _column->sync(
        keys, std::identity(), [this](const QString&) { return createRow(); },
        [&](SectionRow& section, const QString&) {
            const int index = first + static_cast<int>(_rows.size());
            _rows.append(&section);
            // A row that stays where it was shows what it showed.
            if (shown.value(index - shownFirst) != &section) {
                section.setIndex(index);
                section.showText();
                section.showActivity();
                section.termChips().setGroups(_termGroups.value(index), _terms, isTranscription);
            }
        });
    _above->setFixedHeight(heightOfRows(first, _rowPitch));
    _below->setFixedHeight(heightOfRows(count - end, _rowPitch));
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

SectionRow* SectionList::rowOf(int index) const {
    return index >= _first ? _rows.value(index - _first) : nullptr;
}

void SectionList::followScroll() {
    if (_rows.isEmpty()) {
        return;
    }
    settleLayouts();
    const int viewTop = -mapTo(_scroller.viewport(), QPoint()).y();
    const int viewHeight = _scroller.viewport()->height();
    const int madeTop = _column->y();
    const int madeBottom = madeTop + _column->height();
    _rowPitch = std::max(1, (_column->height() + rowSpacing) / static_cast<int>(_rows.size()));
    const bool nearsTop = _first > 0 && viewTop < madeTop + viewHeight;
    const bool nearsBottom =
        _first + _rows.size() < _keys.size() && viewTop + viewHeight > madeBottom - viewHeight;
    if (!nearsTop && !nearsBottom) {
        return;
    }
    // A row in view stays where it is seen; after a long jump the rows are placed by their pitch.
    const auto topOf = [this](const SectionRow& section) {
        return section.mapTo(this, QPoint()).y();
    };
    const auto inView = std::ranges::find_if(_rows, [&](const SectionRow* section) {
        return topOf(*section) + section->height() > viewTop;
    });
    const bool keepsAnchor = inView != _rows.end() && topOf(**inView) < viewTop + viewHeight;
    const auto guessed = [&] {
        return viewTop < madeTop
                   ? viewTop / _rowPitch
                   : _first + static_cast<int>(_rows.size()) + (viewTop - madeBottom) / _rowPitch;
    };
    const int anchor = keepsAnchor ? _first + static_cast<int>(inView - _rows.begin()) : guessed();
    const int anchorOffset = keepsAnchor ? topOf(**inView) - viewTop : 0;
    makeAllRows();
    showRows(anchor - madeRows / 2 + viewHeight / _rowPitch / 2);
    settleLayouts();
    if (const SectionRow* section = rowOf(anchor); section && keepsAnchor) {
        const int listTop = mapTo(_scroller.widget(), QPoint()).y();
        _scroller.verticalScrollBar()->setValue(listTop + topOf(*section) - anchorOffset);
    }
}

void SectionList::showActivity() {
    std::ranges::for_each(std::as_const(_rows), &SectionRow::showActivity);
}

void SectionList::moveOnFrom(int index) {
    makeRowsAround(index + 1);
    if (SectionRow* next = rowOf(index + 1)) {
        next->focusField();
        _editor.playback().activate(index + 1);
    }
}

void SectionList::reveal(int index) {
    // A row that was not made is far from the view: gliding there would pass rows that are not
    // made either, so the list turns to it at once.
    const bool near = rowOf(index) != nullptr;
    makeRowsAround(index);
    if (const SectionRow* section = rowOf(index)) {
        _scroller.reveal(*section, 0.5, near ? revealDuration : std::chrono::milliseconds(0));
    }
}

void SectionList::followPlayback(int index) {
    if (_playbackFollower.isActive()) {
        _reachedMeanwhile = index;
        return;
    }
    reveal(index);
    _playbackFollower.start(revealDuration);
}

void SectionList::makeRowsAround(int index) {
    if (index >= 0 && index < _keys.size() && !rowOf(index)) {
        makeAllRows();
        showRows(index - madeRows / 2);
    }
}

void SectionList::makeAllRows() {
    // Rows made around a section, as the view or the keyboard goes there, are all made at once,
    // wherever the first of them stands.
    _rowsKept = madeRows;
    _rowsComing.stop();
}

} // namespace orvel
