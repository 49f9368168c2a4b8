#pragma once

#include "models/passages/pericope.h"

#include <QList>

namespace orvel {

struct BibleReference;

/// The passages whose id, or else whose index reference, carries two verse keys with the
/// reference's verse between them.
[[nodiscard]] QList<Pericope> findByReference(const QList<Pericope>& pericopes,
                                              const BibleReference& reference);

/// What the query finds as a Bible reference or, failing that, in titles, books and references.
[[nodiscard]] QList<Pericope> searchPassages(const QList<Pericope>& pericopes,
                                             const QString& query);

/// The passages of one book.
struct BookGroup {
    QString book;
    QList<Pericope> passages;
};

/// In the order of the Bible, with unknown books last. Passages keep their order.
[[nodiscard]] QList<BookGroup> groupByBook(const QList<Pericope>& pericopes);

} // namespace orvel
