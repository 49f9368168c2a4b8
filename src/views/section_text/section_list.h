#pragma once

#include "models/key_terms/key_term_map.h"
#include "models/term_marks/term_marks_by_verse.h"
#include "views/context/state_refresher.h"
#include "views/kit/input/auto_scroll_gate.h"
#include "views/section_text/section_text_context.h"

#include <QTimer>
#include <QWidget>

namespace orvel {

class EmptyState;
class KeyedColumn;
class ScrollColumn;
class SectionRow;
class SectionTextEditor;
struct TakeTermMark;

/// The editor's rows. It keeps the section being heard in view, unless the user is scrolling.
/// Only the rows around the shown part of a take are made, and room is kept for the others, so
/// that a take of thousands of sections opens at once and scrolls freely.
class SectionList : public QWidget {
    Q_OBJECT

public:
    /// `scroller` is what holds this list.
    SectionList(const SectionTextContext& app, SectionTextEditor& editor, ScrollColumn& scroller);

    /// What tells a row from the others as sections come and go.
    struct RowKey {
        int verseStart = 0;
        int lastVerse = 0;
        /// Where a take marks the same verses more than once.
        int occurrence = 0;
    };

signals:
    void termMarkHeld(const orvel::TakeTermMark& mark);

private:
    void refresh();
    /// Makes the rows from section `first` on, and keeps room for the sections before and after.
    void showRows(int first);
    [[nodiscard]] SectionRow* createRow();
    [[nodiscard]] SectionRow* rowOf(int index) const;
    /// Makes the rows that the scrolled view is coming to.
    void followScroll();
    void showActivity();
    void moveOnFrom(int index);
    void reveal(int index);
    /// Keeps the section that playback reached in view. Playback may cross sections far faster than
    /// a reveal takes: it turns to at most one per reveal, the latest.
    void followPlayback(int index);
    /// Follows the section that playback reaches, unless the user holds the list.
    void followPlaybackOf(const SectionPlayback& playback);
    void makeRowsAround(int index);
    /// Makes a few more of the rows that the list keeps, until it has them all: the first rows of
    /// a take show at once, and the others come a few per turn of the event loop.
    void makeMoreRows();
    /// Ends the making of rows a few at a time: the next rows shown are all those the list keeps.
    void makeAllRows();

    const SectionTextContext& _app;
    SectionTextEditor& _editor;
    ScrollColumn& _scroller;
    QWidget* _above;
    KeyedColumn* _column;
    QWidget* _below;
    EmptyState* _empty;
    /// Of every section, and what their rows show of the key terms.
    QList<RowKey> _keys;
    QList<QList<VerseTextTermChipGroup>> _termGroups;
    KeyTermMap _terms;
    int _first = 0;
    QList<SectionRow*> _rows;
    /// How many rows the list keeps made, once it has made them all.
    int _rowsKept;
    QTimer _rowsComing;
    /// From the top of one row to the top of the next, as the made rows measure.
    int _rowPitch;
    QTimer _scrollFollower;
    QTimer _playbackFollower;
    std::optional<int> _reachedMeanwhile;
    AutoScrollGate _autoScrollGate;
    StateRefresher _refresher;
};

} // namespace orvel
