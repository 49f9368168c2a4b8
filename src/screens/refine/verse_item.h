/*
 * Declares the item for one verse: the panel sets its look from outside, and words quoted in
 * either text leave through one signal.
 */
#pragma once

#include "models/takes/translation_verse_marker.h"
#include "services/refine/verse_text_rules.h"
#include "views/kit/layout/surface.h"
#include "views/kit/theme/icon.h"

namespace orvel {

class IconView;
class QuotableText;

/// One verse in the expanded list of a take's texts.
class VerseItem : public Surface {
    Q_OBJECT

public:
    explicit VerseItem(const TranslationVerseMarker& marker);

    void setLook(bool isActive, const std::optional<VerseQuote>& quote);
    [[nodiscard]] bool holdsQuote() const;

signals:
    void quoted(const orvel::VerseQuote& quote);

private:
    // Both pointers are set together or stay null, when the marker lacks that text.
    struct Line {
        IconView* icon = nullptr;
        QuotableText* text = nullptr;
    };

    [[nodiscard]] QWidget* createLine(Line& line, Icon icon, const QString& verseLabel,
                                      const QString& text);

    Line _backTranslation;
    Line _transcription;
    // The last look applied, empty until the first `setLook`, which therefore can't be mistaken
    // for a repeat.
    std::optional<std::pair<bool, std::optional<VerseQuote>>> _look;
};

} // namespace orvel
