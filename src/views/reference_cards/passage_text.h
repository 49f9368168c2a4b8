#pragma once

#include "models/passages/scripture_passage.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/theme/motion.h"

#include <optional>

namespace orvel {

/// Where a verse's own number ends at the start of a line of passage text, or 0 when it has none.
[[nodiscard]] int leadingVerseNumberLength(QStringView line);

/// A passage as one selectable text, its verse numbers raised and small. For text that must stay in
/// the application, copies are capped.
class ScripturePlainText : public OrvelSelectableRegion {
    Q_OBJECT

public:
    explicit ScripturePlainText(bool capsCopies);

    /// The same text again, as on every tick of the player, is known at once.
    void setPassageText(const QString& text, Qt::LayoutDirection direction);

protected:
    void setPassageDirection(Qt::LayoutDirection direction);

private:
    void raiseVerseNumbers();

    /// The text as given, which the document may hold otherwise (it keeps no carriage return).
    std::optional<QString> _given;
};

/// A passage verse by verse, with the verse being heard highlighted. The verses are the
/// paragraphs of one text: a long book read whole has thousands of them.
class PassageVerseList : public ScripturePlainText {
    Q_OBJECT

public:
    PassageVerseList(const QColor& color, bool capsCopies);

    void setVerses(const QList<VerseMarker>& markers, Qt::LayoutDirection direction);
    void setActiveVerse(int index);
    /// How strongly a verse is highlighted now, from 0 to 1; it changes over a moment.
    [[nodiscard]] double highlightOf(int verse) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void styleVerse(int index);

    QColor _color;
    QList<VerseMarker> _markers;
    int _active = -1;
    int _previous = -1;
    /// From the previous verse's highlight to the new one's.
    Tween _change;
};

} // namespace orvel
