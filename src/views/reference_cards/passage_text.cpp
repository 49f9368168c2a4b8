#include "views/reference_cards/passage_text.h"

#include "utils/pattern.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/surface.h"

#include <QTextBlock>
#include <QTextCursor>

namespace orvel {
namespace {

constexpr double verseNumberScale = 0.7;
constexpr double verseNumberOpacity = 0.55;
constexpr double activeRowOpacity = 0.12;
constexpr double rowRadius = 6;

const TextStyle& passageStyle() {
    static const TextStyle style = type::bodyMedium.withLeading(1.5);
    return style;
}

QList<TextSpan> verseSpans(const QString& line, const TextStyle& style) {
    const int number = leadingVerseNumberLength(line);
    if (number == 0) {
        return {{line, style}};
    }
    return {{line.left(number), style.weighted(400)
                                    .sized(style.size * verseNumberScale)
                                    .colored(faded(style.color, verseNumberOpacity))},
            {line.mid(number), style}};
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
    setLayoutDirection(direction);
    setText(text);
    raiseVerseNumbers();
}

void ScripturePlainText::raiseVerseNumbers() {
    QTextCharFormat raised;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    raised.setForeground(faded(passageStyle().color, verseNumberOpacity));
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int length = leadingVerseNumberLength(block.text());
        if (length == 0) {
            continue;
        }
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + length - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(raised);
    }
    remeasure();
}

PassageVerseList::PassageVerseList(const QColor& color)
    : _color(color), _change(this, 1, [this] { shadeRows(); }) {
    setLayout(column({}));
}

void PassageVerseList::setVerses(const QList<VerseMarker>& markers, Qt::LayoutDirection direction) {
    QList<QString> texts;
    for (const VerseMarker& marker : markers) {
        texts.append(marker.text);
    }
    setLayoutDirection(direction);
    if (texts == _verseTexts) {
        return;
    }
    _verseTexts = texts;
    auto& rows = static_cast<FlexLayout&>(*layout());
    rows.clear();
    _rows.clear();
    _texts.clear();
    for (qsizetype index = 0; index < texts.size(); ++index) {
        auto* label = new Label({.style = passageStyle(), .direction = direction});
        auto* row = new Surface({}, padded(4, label));
        rows.add(row);
        _rows.append(row);
        _texts.append(label);
    }
    _previous = -1;
    for (int index = 0; index < _rows.size(); ++index) {
        paintRow(index);
        shadeRow(index, index == _active ? 1 : 0);
    }
}

void PassageVerseList::setActiveVerse(int index) {
    if (index == _active) {
        return;
    }
    // A change that comes before the last one has ended leaves no half-shaded row behind.
    shadeRow(_previous, 0);
    _previous = std::exchange(_active, index);
    paintRow(_previous);
    paintRow(index);
    _change.jumpTo(0);
    _change.animateTo(1, motion::standard);
}

QWidget* PassageVerseList::row(int index) const {
    return index >= 0 && index < _rows.size() ? _rows.at(index) : nullptr;
}

void PassageVerseList::paintRow(int index) {
    if (index < 0 || index >= _rows.size()) {
        return;
    }
    const TextStyle style =
        index == _active ? passageStyle().semiBold().colored(_color) : passageStyle();
    _texts[index]->setSpans(verseSpans(_verseTexts.at(index), style));
}

void PassageVerseList::shadeRows() {
    shadeRow(_previous, 1 - _change.value());
    shadeRow(_active, _change.value());
}

void PassageVerseList::shadeRow(int index, double strength) {
    if (index < 0 || index >= _rows.size()) {
        return;
    }
    _rows[index]->setDecoration(
        {.color = strength > 0 ? faded(_color, activeRowOpacity * strength) : QColor(),
         .radius = rowRadius});
}

} // namespace orvel
