#pragma once

#include "services/passages/passage_catalog.h"
#include "services/passages/passage_services.h"
#include "services/passages/passage_summaries.h"

namespace orvel {

enum class RecordingFilter { all, hasRecordings, noRecordings };

/// The state of the Choose tab: the division that is shown, how its passages are narrowed down,
/// and which books are open.
class PassageChooser : public QObject {
    Q_OBJECT

public:
    PassageChooser(OrvelAppState& state, const PassageServices& services);

    [[nodiscard]] PassageCatalog& catalog() { return _catalog; }
    [[nodiscard]] const PassageCatalog& catalog() const { return _catalog; }
    [[nodiscard]] const PassageSummaries& summaries() const { return _summaries; }

    [[nodiscard]] DivisionType division() const;
    /// Also clears the selected passage.
    void chooseDivision(DivisionType division);
    /// A collection shows the divisions of scripture by how far its projects cover them.
    [[nodiscard]] bool isCoverageDivision() const;
    /// Whether passages may be renamed and given another reference.
    [[nodiscard]] bool allowsCorrections() const;
    /// Whether Mine is shown and may be added to.
    [[nodiscard]] bool managesCustomPassages() const;

    [[nodiscard]] const QString& searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    [[nodiscard]] RecordingFilter filter() const { return _filter; }
    [[nodiscard]] bool offersFilter() const;
    void cycleFilter();
    /// Empties the search and shows passages with and without takes again.
    void showEverything();
    [[nodiscard]] bool isOldestFirst() const { return _oldestFirst; }
    void toggleRecentOrder();

    [[nodiscard]] QList<Pericope> shownPassages() const;
    [[nodiscard]] RecentRows shownRecentRecordings() const;

    /// Every book is open during a search.
    [[nodiscard]] bool isBookExpanded(const QString& book) const;
    void toggleBook(const QString& book);
    /// Opens the book of the selected passage, if that is among those shown.
    void expandBookOfSelection();

    [[nodiscard]] bool canOrganize() const;
    [[nodiscard]] bool isOrganizing() const { return _organizing; }
    void setOrganizing(bool organizing);

signals:
    void changed();
    /// The search was emptied by something other than its field.
    void searchReset();
    /// Other passages are shown than before, so the list starts at its top.
    void narrowed();

private:
    [[nodiscard]] QString bookKey(const QString& book) const;
    void narrow();

    OrvelAppState& _state;
    // Before the summaries, whose signal says that both have heard of a change.
    PassageCatalog _catalog;
    PassageSummaries _summaries;
    QString _searchText;
    RecordingFilter _filter = RecordingFilter::all;
    bool _oldestFirst = false;
    bool _organizing = false;
    QSet<QString> _expandedBooks;
};

} // namespace orvel
