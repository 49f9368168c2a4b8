#include "views/reference_cards/passage_text.h"

#include "utils/pattern.h"
#include "views/kit/theme/painting.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <utility>

namespace orvel {
namespace {

constexpr double verseNumberOpacity = 0.55;
constexpr double activeRowOpacity = 0.12;
constexpr double rowRadius = 6;
constexpr int rowPadding = 4;

const TextStyle& passageStyle() {
    static const TextStyle style = type::bodyMedium.withLeading(1.5);
    return style;
}

} // namespace

int leadingVerseNumberLength(QStringView line) {
    static const Pattern number(uR"(^(\d+)\s)");
    if (const auto match = number.firstMatch(line.toString())) {
        return static_cast<int>(match->capturedLength(0));
    }
    return 0;
}

ScripturePlainText::ScripturePlainText(bool capsCopies)
    : OrvelSelectableRegion({.style = passageStyle(), .capsCopies = capsCopies}) {}

void ScripturePlainText::setPassageText(const QString& text, Qt::LayoutDirection direction) {
    setPassageDirection(direction);
    if (_given == text) {
        return;
    }
    _given = text;
    setText(text);
    raiseVerseNumbers();
}

void ScripturePlainText::setPassageDirection(Qt::LayoutDirection direction) {
    // The widget's direction places what opens over the text; the document's lays out each line
    // in the edition's direction whatever letter it starts with.
    setLayoutDirection(direction);
    setTextDirection(direction);
}

void ScripturePlainText::raiseVerseNumbers() {
    QTextCharFormat raised;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    raised.setForeground(faded(passageStyle().color, verseNumberOpacity));
    // As one change, which the copies that measure the text then take in one go.
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int length = leadingVerseNumberLength(block.text());
        if (length == 0) {
            continue;
        }
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + length - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(raised);
    }
    edit.endEditBlock();
}

PassageVerseList::PassageVerseList(const QColor& color, bool capsCopies)
    : ScripturePlainText(capsCopies),
      _color(color),
      _change(this, 1, [this] { viewport()->update(); }) {}

void PassageVerseList::setVerses(const QList<VerseMarker>& markers, Qt::LayoutDirection direction) {
    // The same list again, as on every tick of the player, is known at once.
    if (markers == _markers) {
        setPassageDirection(direction);
        return;
    }
    _markers = markers;
    QStringList texts;
    for (const VerseMarker& marker : markers) {
        // Each verse stays one paragraph, the one its index names, whatever breaks its text holds.
        texts.append(asOneParagraph(marker.text));
    }
    // The same texts again keep their looks: the verse heard so far goes back to the others'.
    _previous = -1;
    styleVerse(std::exchange(_active, -1));
    setPassageText(texts.join(u'\n'), direction);
    QTextBlockFormat row;
    row.setTopMargin(rowPadding);
    row.setBottomMargin(rowPadding);
    row.setLeftMargin(rowPadding);
    row.setRightMargin(rowPadding);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(row);
}

void PassageVerseList::setActiveVerse(int index) {
    if (index == _active) {
        return;
    }
    _previous = std::exchange(_active, index);
    // Only the two verses whose look changes are laid out again, here and where they are measured.
    styleVerse(_previous);
    styleVerse(_active);
    _change.jumpTo(0);
    _change.animateTo(1, motion::standard);
}

double PassageVerseList::highlightOf(int verse) const {
    if (verse < 0) {
        return 0;
    }
    if (verse == _active) {
        return _change.value();
    }
    return verse == _previous ? 1 - _change.value() : 0;
}

void PassageVerseList::styleVerse(int index) {
    const QTextBlock block = document()->findBlockByNumber(index);
    if (index < 0 || !block.isValid()) {
        return;
    }
    const bool active = index == _active;
    QTextCharFormat words;
    words.setFontWeight(active ? QFont::DemiBold : QFont::Normal);
    words.setForeground(active ? _color : passageStyle().color);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + leadingVerseNumberLength(block.text()));
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(words);
}

void PassageVerseList::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.translate(0, -verticalScrollBar()->value());
        for (const int verse : {_previous, _active}) {
            const QTextBlock block = document()->findBlockByNumber(verse);
            if (verse < 0 || !block.isValid() || highlightOf(verse) <= 0) {
                continue;
            }
            // The paragraph's margins are the row's padding.
            const QRectF paragraph = document()->documentLayout()->blockBoundingRect(block);
            const QRectF row(0, paragraph.top(), viewport()->width(), paragraph.height());
            drawBox(painter, row,
                    {.color = faded(_color, activeRowOpacity * highlightOf(verse)),
                     .radius = rowRadius});
        }
    }
    ScripturePlainText::paintEvent(event);
}

} // namespace orvel
