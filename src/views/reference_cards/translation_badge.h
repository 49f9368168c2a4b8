#pragma once

#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/pressable.h"

namespace orvel {

struct TranslationBadgeOptions {
    /// The abbreviation or code of the translation.
    QString badgeText;
    QColor color = colors::scriptureAccent;
    bool isActive = false;
    /// Carries a lock: the translation's licence limits its use.
    bool isRestricted = false;
    /// Without it, the badge does not react.
    Callback onTap;
};

/// Names the Bible translation of a scripture card, and opens its copyright details.
class TranslationBadge : public Pressable {
    Q_OBJECT

public:
    using Options = TranslationBadgeOptions;

    explicit TranslationBadge(Options options);

    void setActive(bool active);
    void setBadgeText(const QString& text);
    void setRestricted(bool restricted);
    void setOnTapped(Callback onTap);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int pillWidth() const;
    [[nodiscard]] QRectF pillRect() const;
    void nameForReaders();

    Options _options;
};

} // namespace orvel
