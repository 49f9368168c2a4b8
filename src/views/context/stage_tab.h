#pragma once

#include <QList>
#include <QWidget>

namespace orvel {

class IconButton;

/// What the app bar that the tabs share shows while a tab is the current one.
enum class TabHeader {
    /// The project, and every button that belongs to the tab.
    full,
    /// The project and the language, with the information button at the start.
    loading,
    /// No app bar.
    none,
};

/// The body of one stage, between the shared app bar and the navigation bar. It lives for as long
/// as the tabs do.
class StageTab : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] bool isCurrent() const { return _current; }
    [[nodiscard]] TabHeader header() const { return _header; }
    [[nodiscard]] const QList<IconButton*>& headerActions() const { return _headerActions; }

    /// For the shell.
    void setCurrent(bool current);

signals:
    /// The user came to this tab, or went to another. A page that merely covers it is neither.
    void entered();
    void left();
    void headerChanged();

protected:
    StageTab() = default;

    void setHeader(TabHeader header);
    /// Gives the app bar a button of this tab's own, which the tab goes on showing and hiding.
    /// Call it from the constructor.
    void addHeaderAction(IconButton* action) { _headerActions.append(action); }

private:
    QList<IconButton*> _headerActions;
    TabHeader _header = TabHeader::full;
    bool _current = false;
};

} // namespace orvel
