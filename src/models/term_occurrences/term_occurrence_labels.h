#pragma once

#include "models/takes/term_mark_take_view.h"

#include <QHash>

#include <functional>

namespace orvel {

/// Gives "Recording 2" for 2.
using TakeNumberText = std::function<QString(qint64)>;

/// "John 3:16 · Recording 2 · 1:15"; the passage may be empty.
[[nodiscard]] QString termOccurrenceLine(const QString& passageLabel, const QString& takeLabel,
                                         qint64 positionMs);

/// The verse in which a mark lies, or else the take's whole passage.
[[nodiscard]] QString termMarkPassageLabel(const QString& indexReference, qint64 positionMs,
                                           const QString& language,
                                           QList<TermMarkVersePoint> versePoints);
/// The same, of points that `versePointsInOrder` gave, for the many marks of one take.
[[nodiscard]] QString termMarkPassageLabelInOrder(const QString& indexReference, qint64 positionMs,
                                                  const QString& language,
                                                  const QList<TermMarkVersePoint>& versePoints);
/// By position; points of the same position keep their order.
[[nodiscard]] QList<TermMarkVersePoint> versePointsInOrder(QList<TermMarkVersePoint> versePoints);

/// Whether the Translate tab lists `other` together with `take`.
[[nodiscard]] bool termMarkSharesTranslateTakeList(const TermMarkTakeView& other,
                                                   const TermMarkTakeView& take);

/// Whether the name is just the passage: in English, in `language`, or with book codes.
[[nodiscard]] bool termTakeNameRepeatsPassage(const QString& name, const QString& indexReference,
                                              const QString& language);

/// Numbers takes as the Translate tab does, without walking all of a project's for each.
class TakeNumbering {
public:
    /// The take must outlive the numbering.
    void add(const TermMarkTakeView& take);
    /// Its place by age, from 1, among the takes that are listed with it.
    [[nodiscard]] qint64 numberOf(const TermMarkTakeView& take) const;

private:
    using Index = QHash<QString, QList<const TermMarkTakeView*>>;

    Index _byRange;
    Index _byPassageId;
};

/// The take's own name, or its number when it has none that says more than its passage.
[[nodiscard]] QString termMarkTakeLabel(const TakeNumberText& numberText,
                                        const TermMarkTakeView& take,
                                        const TakeNumbering& numbering, const QString& language);

} // namespace orvel
