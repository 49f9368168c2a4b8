#pragma once

#include "models/takes/translation_recording.h"

#include <QWidget>

namespace orvel {

class Label;
class VerseTextList;

/// The section texts at the foot of a take's card: all of them when expanded, and otherwise those
/// of the verse that is being heard.
class TakeCardTexts : public QWidget {
    Q_OBJECT

public:
    TakeCardTexts();

    void setTake(const TranslationRecording& take);
    /// None while playback is stopped.
    void setPosition(std::optional<qint64> positionMs);
    [[nodiscard]] bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);

private:
    [[nodiscard]] std::optional<qsizetype> heardVerse() const;
    void feedList();
    void refresh();

    TranslationRecording _take;
    std::optional<qint64> _positionMs;
    bool _expanded = false;
    Label* _backTranslation;
    Label* _transcription;
    QWidget* _heard;
    VerseTextList* _list;
};

} // namespace orvel
