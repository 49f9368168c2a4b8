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
    /// Shows `text` with a spinner in place of the icon, and takes no taps.
    void setBusy(bool busy, const QString& text);

private:
    QString _text;
    Button* _button;
    Label* _hint;
};

} // namespace orvel
