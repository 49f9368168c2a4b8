#pragma once

#include "screens/translate/translate_context.h"
#include <QString>

// The sheets of other features that open on a take.
namespace orvel {

struct RecorderHost;
struct RecorderOptions;
struct TakeTermMark;
struct TranslationRecording;

void showTermOfMark(const TranslateContext& app, const TranslationRecording& take,
                    const TakeTermMark& mark);

/// `kind` is "back_translation", "transcription", or empty for the one used last.
void showSectionTexts(const TranslateContext& app, const TranslationRecording& take,
                      const QString& kind, bool readOnly);

/// `host` with the key term sheets, for a recorder that is opened with `options`.
[[nodiscard]] RecorderHost withTermSheets(RecorderHost host, const TranslateContext& app,
                                          const RecorderOptions& options);

} // namespace orvel
