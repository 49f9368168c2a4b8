#pragma once

#include "views/kit/controls/button.h"

#include <QPointer>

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
    /// Where the focus went when the button that held it was turned off, while it stays there.
    QPointer<QWidget> _focusDisplacedTo;
};

} // namespace orvel
