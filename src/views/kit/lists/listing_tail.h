#pragma once

#include <QWidget>

#include <functional>

namespace orvel {

/// How many rows a long list shows at first, and how many more each time its end shows.
inline constexpr int rowsListedPerTurn = 40;

/// Stands for the rows of a list that are not listed yet, at about their height, and asks for
/// them when it is first drawn, that is when it scrolls into view. Tab stops at it too: the rows
/// are listed then and the focus goes on into them, so that the keyboard meets every row. One that
/// leads a list read from its end stands for the rows before those listed.
class ListingTail : public QWidget {
public:
    enum class Leads : bool { no, yes };

    /// `list(all)` lists the next rows, or all that are left when `all` is true.
    explicit ListingTail(std::function<void(bool all)> list, Leads leads = Leads::no);

    void setStandIn(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    /// Goes on from the tail as the keyboard coming to it for `reason` would, at the next turn of
    /// the event loop, if it still has the keyboard then.
    void goOnLater(Qt::FocusReason reason);
    /// The focus stop that the keyboard meets first among the rows listed from `from`, which are
    /// those of the column's layout from that index on, or before it when the tail leads.
    [[nodiscard]] QWidget* firstStopListed(const QWidgetList& stops, int from) const;

    std::function<void(bool)> _list;
    Leads _leads;
    bool _asked = false;
};

/// What a list's count of listed rows becomes when its tail asks for `all` or the next `step` rows.
[[nodiscard]] int rowsListedAfter(int listed, bool all, int step = rowsListedPerTurn);

} // namespace orvel
