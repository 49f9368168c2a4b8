#pragma once

#include "services/refine/verse_text_rules.h"
#include "views/kit/controls/selectable_region.h"

namespace orvel {

/// A verse's label and one of its texts, or as much of the text as is shown. Selecting words of it
/// quotes them.
class QuotableText : public OrvelSelectableRegion {
    Q_OBJECT

public:
    QuotableText(QString verseLabel, const QString& text);

    /// Highlights `quote` where this text holds it. The user's selection stays.
    void restyle(const TextStyle& labelStyle, const TextStyle& textStyle,
                 const std::optional<VerseQuote>& quote = {});
    /// Gives the selection up unless it is what `quote` was made from.
    void keepSelectionOf(const std::optional<VerseQuote>& quote);
    /// Empty when none are.
    [[nodiscard]] QString highlightedWords() const { return _highlighted; }

signals:
    void quoted(const orvel::VerseQuote& quote);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] std::optional<VerseQuote> selectedQuote() const;
    void announceSelection();
    void format(qsizetype start, qsizetype length, const TextStyle& style, const QColor& fill = {});

    /// The length of the label as the text shows it, its ranges set apart.
    qsizetype _shownLabelLength = 0;
    QString _verseLabel;
    QString _highlighted;
    bool _pressed = false;
};

/// Whether the quotable text of `verseLabel` and `text` would highlight `quote`, without making it.
/// Its document keeps one line feed for each line break, of whichever kind the text holds.
[[nodiscard]] bool quotableTextHolds(const VerseQuote& quote, const QString& verseLabel,
                                     const QString& text);

} // namespace orvel
