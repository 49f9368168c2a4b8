#pragma once

#include "views/kit/layout/surface.h"

namespace orvel {

class IconView;
class Label;

/// A full-width box with a message of cloud backup: calm, or in the error colours.
class CloudStatusBanner : public Surface {
    Q_OBJECT

public:
    struct Options {
        QString message;
        bool isError = false;
    };

    /// When a screen reader speaks the message that the banner is given.
    enum class Heard {
        /// When it differs from the one shown, or the banner shows again.
        ifChanged,
        /// Also when it is the one shown: it answers the user once more.
        always,
    };

    explicit CloudStatusBanner(const Options& options);

    void setMessage(const QString& message, bool isError, Heard heard = Heard::ifChanged);
    [[nodiscard]] bool isError() const { return _isError; }

protected:
    bool event(QEvent* event) override;

private:
    IconView* _icon;
    Label* _message;
    bool _isError = false;
};

} // namespace orvel
