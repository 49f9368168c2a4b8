#pragma once

#include "views/kit/controls/pressable.h"

#include <QWidget>

namespace orvel {

class Button;
class Label;

/// Says, where a key term's definition would be, that the key terms are not on the device, with a
/// button that goes to get them.
class KeyTermsDownloadGate : public QWidget {
    Q_OBJECT

public:
    explicit KeyTermsDownloadGate(Callback onDownload);

private:
    Label* _message;
    Button* _download;
};

} // namespace orvel
