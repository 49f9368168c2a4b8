#pragma once

#include "models/key_terms/term_source_pointer.h"
#include "utils/task.h"

#include <QWidget>

#include <optional>

namespace orvel {

class AppLocalizations;
class Label;
class ListedColumn;

/// Opens the installed entry that a term's source names, in the sheet that shows it elsewhere.
class TermSourceOpener {
public:
    virtual ~TermSourceOpener() = default;

    /// Whether the entry can be opened here, decided at once; none for a kind this install does
    /// not know. An entry whose reader is still loading counts as openable.
    [[nodiscard]] virtual std::optional<bool> canOpen(const TermSourcePointer& source) const = 0;
    /// Opens the entry, or tells the user that it is not on this device. Ends once its sheet has
    /// closed, or quietly when `asker` went first.
    [[nodiscard]] virtual QCoro::Task<> openOrExplain(TermSourcePointer source,
                                                      const QObject* asker) = 0;
    /// Loads the readers that `canOpen` asks, where they have not loaded yet; ends when they have.
    [[nodiscard]] virtual QCoro::Task<> loadReaders() = 0;
};

/// The resources that a term came from, under a heading. Hidden when it has none to name. With an
/// opener, a source whose entry is installed opens it; the others are muted.
class TermSourcesSection final : public QWidget {
public:
    explicit TermSourcesSection(TermSourceOpener* opener = nullptr);

    void setSources(const QList<TermSourcePointer>& sources, const AppLocalizations& l10n);

private:
    struct Line {
        QString text;
        TermSourcePointer source;
        bool canOpen = false;

        bool operator==(const Line&) const = default;
    };

    /// Makes the rows of the lines, of a long list only those that have come into view.
    void listRows();
    [[nodiscard]] QWidget* makeRow(const Line& line);
    [[nodiscard]] QCoro::Task<> open(TermSourcePointer source);
    /// Asks again which lines can open, as after their readers have loaded.
    void recheck();
    [[nodiscard]] QCoro::Task<> recheckOnceLoaded();

    TermSourceOpener* _opener;
    Label* _heading;
    ListedColumn* _rows;
    QList<Line> _lines;
    bool _readersAsked = false;
};

} // namespace orvel
