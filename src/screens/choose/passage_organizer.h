#pragma once

#include "screens/choose/choose_context.h"
#include <QWidget>

namespace orvel {

class ListedColumn;
class PassageChooser;

/// Mine while it is being put in order: a banner that ends the mode, over rows with drag handles.
class PassageOrganizer : public QWidget {
    Q_OBJECT

public:
    PassageOrganizer(const ChooseContext& app, PassageChooser& chooser);

    void refresh();
    void focusDone();

signals:
    /// `to` is the place where the passage now is.
    void moved(int from, int to);

private:
    const ChooseContext& _app;
    PassageChooser& _chooser;
    ListedColumn* _rows;
    QWidget* _done = nullptr;
};

} // namespace orvel
