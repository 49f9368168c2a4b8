#pragma once

#include "views/kit/controls/button.h"

namespace orvel {

class Label;

/// The foot of a form: one large button, over a line that says what is still missing.
class SubmitButton : public QWidget {
    Q_OBJECT

public:
    SubmitButton(Icon icon, const QString& text, Callback onTap);

    void setReady(bool ready, const QString& hint = {});

private:
    Button* _button;
    Label* _hint;
};

} // namespace orvel
