#pragma once

#include "views/context/view_context.h"
#include "views/kit/theme/icon.h"

#include <QWidget>

namespace orvel {

class Label;

/// What a stage shows while no passage is chosen: why it is empty, and the way to the Choose tab.
class NoPassageSelected : public QWidget {
    Q_OBJECT

public:
    NoPassageSelected(const ViewContext& app, Icon icon, const QString& message = {});

    void setMessage(const QString& message);

private:
    Label* _message;
};

} // namespace orvel
