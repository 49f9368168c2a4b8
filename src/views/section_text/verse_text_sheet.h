#pragma once

#include "views/section_text/section_text_context.h"
#include <QString>
#include <functional>

namespace orvel {

struct TakeTermMark;
struct TranslationRecording;

struct VerseTextSheetOptions {
    /// "back_translation", "transcription", or empty for the one used last.
    QString initialType{};
    bool readOnly = false;
    /// For a long press on the chip of a key term.
    std::function<void(const TranslationRecording&, const TakeTermMark&)> onOpenTermMark{};
};

/// Opens the editor of a take's back translations and transcriptions, which stores what is saved.
void showVerseTextSheet(const SectionTextContext& app, const TranslationRecording& take,
                        VerseTextSheetOptions options = {});

} // namespace orvel
