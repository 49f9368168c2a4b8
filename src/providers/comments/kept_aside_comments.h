#pragma once

#include "models/comments/refine_comment.h"

#include <QHash>
#include <QList>

namespace orvel {

class RowList;
class StoreCore;

/// The comments that a load kept aside, out of sight, while their voice note is away, each with
/// the row that keeps it stored as it was: until the note is back at a later start, a peer sends
/// the comment again, or its take goes for good. Meanwhile they name their files, which no sweep
/// and no other comment's deletion may take.
class KeptAsideComments {
public:
    struct Entry {
        QString rowId;
        RefineComment comment;

        bool operator==(const Entry&) const = default;
    };

    KeptAsideComments(StoreCore& core, RowList& rows);

    /// Holds the comment that a load read from the take's row of that id.
    void keep(RefineComment comment, const QString& takeId, const QString& rowId);
    /// The comment with that id kept aside on its take, if any. Valid until the next change.
    [[nodiscard]] const RefineComment* find(const QString& takeId, const QString& commentId) const;
    /// Puts the comment in place of the one kept aside with its id on its take, and writes their
    /// row.
    void replace(const RefineComment& comment);
    /// Lets the one kept aside with the comment's id go: its row goes with the next write, which
    /// must be the one that files the comment elsewhere.
    void takeOut(const RefineComment& comment);
    /// Those of the take, in the order of their rows.
    [[nodiscard]] QList<Entry> entriesOf(const QString& takeId) const {
        return _entries.value(takeId);
    }
    /// Removes those of the take with that id, with their rows, and then their files.
    void remove(const QString& takeId, const QString& commentId);
    /// Makes the take's hold these again, as `entriesOf` gave them, and writes their rows back:
    /// the rows of those that a refused import merged or let go.
    void putBack(const QString& takeId, const QList<Entry>& entries);
    /// Removes those of a take that is gone for good, with their rows and their files.
    void drop(const QString& takeId);
    /// Forgets them all without touching the rows or any file.
    void clear();

private:
    /// Removes these, no longer held, with their rows and their files.
    void discard(const QString& takeId, const QList<Entry>& entries);
    [[nodiscard]] qsizetype placeOf(const QList<Entry>& entries, const QString& commentId) const;

    StoreCore& _core;
    RowList& _rows;
    /// By take.
    QHash<QString, QList<Entry>> _entries;
};

} // namespace orvel
