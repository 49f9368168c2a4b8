#pragma once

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
/// The rows of a long take are made a few at a time, so that the sheet opens at once.
class SectionList : public QWidget {
    Q_OBJECT

public:
    /// `scroller` is what holds this list.
    SectionList(const SectionTextContext& app, SectionTextEditor& editor, ScrollColumn& scroller);

signals:
    void termMarkHeld(const orvel::TakeTermMark& mark);

private:
    void refresh();
    /// Shows the first `count` sections. The rows before `firstStale` are left as they are.
    void showRows(qsizetype count, qsizetype firstStale);
    [[nodiscard]] SectionRow* createRow();
    void showActivity();
    void moveOnFrom(int index);
    void reveal(int index);

    const SectionTextContext& _app;
    SectionTextEditor& _editor;
    ScrollColumn& _scroller;
    KeyedColumn* _column;
    EmptyState* _empty;
    QList<SectionRow*> _rows;
    QTimer _nextBatch;
    AutoScrollGate _autoScrollGate;
    StateRefresher _refresher;
};

} // namespace orvel
