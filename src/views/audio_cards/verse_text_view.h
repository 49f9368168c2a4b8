#pragma once

#include "models/takes/translation_verse_marker.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/theme/motion.h"

namespace orvel {

/// The texts of a take's verses as one document, so that a selection can run across them. Each
/// text is a paragraph that starts with an icon and its verse's label.
class VerseTextView : public OrvelSelectableRegion {
    Q_OBJECT

public:
    explicit VerseTextView(const QColor& highlight);

    void setEntries(const QList<TranslationVerseMarker>& entries);
    void setActive(std::optional<int> entry);
    [[nodiscard]] QRectF entryRect(int entry) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// The texts as they read, without the isolates that hold the verses' ranges in order.
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;

private:
    /// One paragraph of the document.
    struct Line {
        int entry = 0;
        bool isTranscription = false;
        qsizetype labelLength = 0;
    };

    void appendLine(Line line, const QString& label, QString text);
    void restyle(std::optional<int> entry);
    [[nodiscard]] QRectF lineRect(int line) const;
    void drawIcons(QPainter& painter, const QRect& dirty) const;

    QColor _highlight;
    QList<Line> _lines;
    std::optional<int> _active;
    std::optional<int> _previous;
    Tween _change;
};

} // namespace orvel
