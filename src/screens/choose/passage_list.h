#pragma once

#include "models/passages/pericope.h"
#include "screens/choose/choose_context.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/theme/motion.h"

namespace orvel {

class PassageChooser;
class PassageListModel;

/// The passages of a division, in books that open and close. A tap on a passage opens it.
class PassageList : public ListView {
    Q_OBJECT

public:
    PassageList(const ChooseContext& app, PassageChooser& chooser);

    void setPassages(const QList<Pericope>& passages);
    /// Brings the selected passage to the top, if it is shown.
    void scrollToSelection();

signals:
    void actionsRequested(orvel::Pericope pericope);

private:
    PassageList(const ChooseContext& app, PassageChooser& chooser, PassageListModel* model);

    void tapRow(int row);
    /// Scrolls as little as shows the book's header and as many of its passages as fit.
    void revealBook(const QString& book);
    void tapZone(int row, int zoneId);
    void requestActions(int row);

    const ChooseContext& _app;
    PassageChooser& _chooser;
    PassageListModel* _model;
    Tween _offset;
    /// Opened by a tap, and still to be brought into view.
    std::optional<QString> _openedBook;
};

} // namespace orvel
