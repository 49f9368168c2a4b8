#pragma once

#include <QWidget>

namespace orvel {

class KeyedColumn;
class PassageChooser;
struct AppContext;

/// Mine while it is being put in order: a banner that ends the mode, over rows with drag handles.
class PassageOrganizer : public QWidget {
    Q_OBJECT

public:
    PassageOrganizer(const AppContext& app, PassageChooser& chooser);

    void refresh();

signals:
    /// `to` is the place where the passage now is.
    void moved(int from, int to);

private:
    const AppContext& _app;
    PassageChooser& _chooser;
    KeyedColumn* _rows;
};

} // namespace orvel
