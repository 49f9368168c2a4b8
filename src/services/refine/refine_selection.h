#pragma once

#include "services/refine/track_rules.h"
#include "services/refine/verse_text_rules.h"

#include <QObject>

namespace orvel {

/// What the next comment is about: a range of the take or a quote from its text, never both.
class RefineSelection : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] std::optional<TakeRange> range() const;
    [[nodiscard]] std::optional<VerseRange> verses() const;
    [[nodiscard]] const std::optional<VerseQuote>& quote() const { return _quote; }

    void select(const TrackSelection& selection);
    /// Selects what lies between two points in either order, however little that is.
    void dragRange(qint64 fromMs, qint64 toMs);
    /// Drops a range that is too short to hear.
    void endRangeDrag();
    void clearRange() { setRange(std::nullopt); }

    void setQuote(const VerseQuote& quote);
    void clearQuote();

    void clear();

signals:
    void rangeChanged();
    void quoteChanged();

private:
    void setRange(const std::optional<TrackSelection>& selection);

    std::optional<TrackSelection> _selection;
    std::optional<VerseQuote> _quote;
};

} // namespace orvel
