#pragma once

#include "models/references/reference_audio.h"
#include "views/kit/theme/icon.h"

#include <QWidget>

#include <functional>

namespace orvel {

class Chip;
class FadingChipRow;

/// The chip that stands for a kind of reference.
[[nodiscard]] Icon iconForReference(const ReferenceAudio& reference);

/// One chip per reference on offer, in a line that scrolls sideways; the chosen one is selected.
class ReferenceSelector : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 48;

    explicit ReferenceSelector(std::function<void(const ReferenceAudio&)> onChoose);

    void setReferences(const QList<ReferenceAudio>& references,
                       const std::optional<ReferenceAudio>& chosen);

private:
    void makeChips(const QList<ReferenceAudio>& references);
    void showChosen();

    std::function<void(const ReferenceAudio&)> _onChoose;
    FadingChipRow* _row;
    struct OfferedChip {
        QString key;
        Chip* chip;
    };
    QList<OfferedChip> _chips;
    QStringList _keys;
    QString _chosenKey;
};

} // namespace orvel
