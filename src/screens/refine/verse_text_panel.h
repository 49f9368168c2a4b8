#pragma once

#include "models/takes/translation_verse_marker.h"
#include "views/kit/layout/deferred_slot.h"

#include <QMap>
#include <QWidget>

#include <optional>

namespace orvel {

class FlexLayout;
class RefinePlayer;
class RefineSelection;
class ScrollColumn;
class VerseItem;
struct VerseQuote;

/// The back translations and transcriptions of a take: those of the verse being heard or, when
/// expanded, all of them. Words selected in either become the quote of the next comment.
class VerseTextPanel : public QWidget {
    Q_OBJECT

public:
    VerseTextPanel(RefinePlayer& player, RefineSelection& selection);

    /// In their stored order.
    void setMarkers(const QList<TranslationVerseMarker>& markers);
    [[nodiscard]] bool hasVerseText() const;
    [[nodiscard]] bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);

    /// Scrolls the verse that holds the quote into view, here and in the page around.
    void revealQuote(ScrollColumn& page);

signals:
    void expandedChanged();

private:
    [[nodiscard]] std::optional<qsizetype> activeVerse() const;
    void followPlayer();
    void rebuild();
    void showActiveLines();
    void addActiveLine(const QString& verseLabel, const QString& text, const QColor& color);
    [[nodiscard]] VerseItem* makeItem(qsizetype index);
    [[nodiscard]] bool holdsQuote(qsizetype index, const VerseQuote& quote) const;
    void restyleItems();
    void onQuoteChanged();

    RefinePlayer& _player;
    RefineSelection& _selection;
    QList<TranslationVerseMarker> _markers;
    bool _expanded = false;
    std::optional<qsizetype> _active;
    bool _showsPaused = false;
    FlexLayout* _activeLines;
    ScrollColumn* _list;
    /// By the index of their marker. A take may hold thousands, and each is made only once it
    /// scrolls into the list's view.
    QMap<qsizetype, DeferredSlot<VerseItem>*> _items;
};

} // namespace orvel
