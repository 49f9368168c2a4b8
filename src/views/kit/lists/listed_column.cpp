#include "views/kit/lists/listed_column.h"

#include "utils/literals.h"

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

/// The height that the column's layout gives `row` at the column's width.
int heightOfRow(const QWidget& row, int width) {
    const int wanted =
        row.hasHeightForWidth() && width > 0 ? row.heightForWidth(width) : row.sizeHint().height();
    return std::clamp(wanted, row.minimumHeight(),
                      std::max(row.minimumHeight(), row.maximumHeight()));
}

} // namespace

int rowsListedForCharacters(qsizetype characters, qsizetype rows, int fewest) {
    if (characters == 0) {
        return rowsListedPerTurn;
    }
    // Over the rows' mean length, since the same count lists the earlier rows on the way up.
    const qsizetype fitting = charactersListedAtOnce * rows / characters;
    return static_cast<int>(std::clamp<qsizetype>(fitting, fewest, rowsListedPerTurn));
}

ListedColumn::ListedColumn(std::function<void()> relist, const FlexOptions& options, From from,
                           int perListing)
    : KeyedColumn(options),
      _relist(std::move(relist)),
      _spacing(options.spacing),
      _from(from),
      _perListing(std::max(perListing, 1)),
      _listed(_perListing) {
    // A row moved by the keyboard past the last listed one lands behind the tail.
    connect(this, &KeyedColumn::reordered, this, [this](int, int to) {
        if (to >= _listed) {
            _listed = rowsListedAfter(_listed, false, _perListing);
        }
    });
}

QStringList ListedColumn::rowKeys() const {
    QStringList result = keys();
    result.removeOne(tailKey());
    return result;
}

QString ListedColumn::tailKey() {
    return u"listing-tail"_s;
}

QWidget* ListedColumn::makeTail() {
    return new ListingTail(
        [this](bool all) {
            _listed = rowsListedAfter(_listed, all, _perListing);
            _relist();
        },
        _from == From::end ? ListingTail::Leads::yes : ListingTail::Leads::no);
}

qsizetype ListedColumn::skippedOf(qsizetype count) {
    if (_from == From::start) {
        return 0;
    }
    // The items that came since the first sync are listed with those that were.
    if (_given && count > *_given) {
        _listed = int(std::min<qsizetype>(qsizetype(_listed) + count - *_given,
                                          std::numeric_limits<int>::max()));
    }
    _given = count;
    return std::max<qsizetype>(0, count - _listed);
}

void ListedColumn::standIn(qsizetype unlisted) {
    auto* tail = static_cast<ListingTail*>(rowFor(tailKey()));
    if (tail == nullptr) {
        return;
    }
    const QStringList listed = rowKeys();
    qint64 height = 0;
    for (const QString& key : listed) {
        height += heightOfRow(*rowFor(key), width());
    }
    const qint64 rowHeight = listed.isEmpty() ? 0 : height / listed.size();
    const qint64 standIn = rowHeight * unlisted + qint64(_spacing) * (unlisted - 1);
    tail->setStandIn(int(std::min<qint64>(standIn, QWIDGETSIZE_MAX)));
}

} // namespace orvel
