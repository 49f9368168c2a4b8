#pragma once

#include "screens/backup/backup_context.h"

#include <QWidget>

namespace orvel {

class BackupSheetController;
class Button;
class CheckRow;
class CloudStatusBanner;
class FlexLayout;
class IconView;
class Label;
class ScrollColumn;
class Surface;

/// The Cloud tab: how the chosen projects' backups stand, and backing them up, turning cloud
/// backup on for the active project, or off.
class CloudTabView : public QWidget {
    Q_OBJECT

public:
    CloudTabView(const BackupContext& app, BackupSheetController& controller);

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// One listed project: its row, and the icon and text of its status line.
    struct ProjectRow {
        CheckRow* check;
        IconView* icon;
        Label* status;
    };

    void fillList(const struct CloudTab& tab);
    void buildRows(const struct CloudTab& tab);
    void clearRows();
    void fillEnablingPanel(const Project& target);
    /// Keeps the buttons below the list, or lets them scroll after it in a low sheet.
    void placeActions();
    [[nodiscard]] QString formatTime(Timestamp time) const;

    const BackupContext& _app;
    BackupSheetController& _controller;
    CloudStatusBanner* _offline;
    CloudStatusBanner* _status;
    /// Of the status line shown.
    quint64 _statusAnswer = 0;
    Surface* _summary;
    IconView* _summaryIcon;
    Label* _summaryLabel;
    ScrollColumn* _list;
    FlexLayout* _rows;
    /// The projects that the rows show, in their order.
    QStringList _rowIds;
    QList<ProjectRow> _projectRows;
    Label* _count = nullptr;
    Button* _selectAll = nullptr;
    Button* _deselectAll = nullptr;
    Button* _main;
    Button* _turnOff;
    QWidget* _actions;
    bool _actionsPinned = true;
};

} // namespace orvel
