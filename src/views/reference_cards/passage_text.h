#pragma once

#include "views/kit/theme/motion.h"

#include "models/passages/scripture_passage.h"
#include "views/kit/controls/selectable_region.h"

#include <QWidget>

namespace orvel {

class Label;
class Surface;

/// Where a verse's own number ends at the start of a line of passage text, or 0 when it has none.
[[nodiscard]] int leadingVerseNumberLength(QStringView line);

/// A passage as one selectable text, its verse numbers raised and small. For text that must stay in
/// the application, copies are capped.
class ScripturePlainText : public OrvelSelectableRegion {
    Q_OBJECT

public:
    explicit ScripturePlainText(bool capsCopies);

    void setPassageText(const QString& text, Qt::LayoutDirection direction);

private:
    void raiseVerseNumbers();
};

/// A passage verse by verse, with the verse being heard highlighted.
class PassageVerseList : public QWidget {
    Q_OBJECT

public:
    explicit PassageVerseList(const QColor& color);

    void setVerses(const QList<VerseMarker>& markers, Qt::LayoutDirection direction);
    void setActiveVerse(int index);
    /// Null for an index out of range.
    [[nodiscard]] QWidget* row(int index) const;

private:
    void paintRow(int index);
    void shadeRows();
    void shadeRow(int index, double strength);

    QColor _color;
    QList<Surface*> _rows;
    QList<Label*> _texts;
    QList<QString> _verseTexts;
    int _active = -1;
    int _previous = -1;
    /// From the previous verse's highlight to the new one's.
    Tween _change;
};

} // namespace orvel
