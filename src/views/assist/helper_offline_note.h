#pragma once

#include <QWidget>

namespace orvel {

/// A strip across the width that says, in small muted type beside a cloud that is off, what the
/// assistant cannot do while offline.
class HelperOfflineNote final : public QWidget {
    Q_OBJECT

public:
    explicit HelperOfflineNote(const QString& text);

    void setText(const QString& text);

private:
    class Label* _text;
};

} // namespace orvel
