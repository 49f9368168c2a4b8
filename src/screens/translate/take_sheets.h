#pragma once

#include <QString>

// The sheets of other features that open on a take.
namespace orvel {

struct AppContext;
struct RecorderHost;
struct RecorderOptions;
struct TakeTermMark;
struct TranslationRecording;

void showTermOfMark(const AppContext& app, const TranslationRecording& take,
                    const TakeTermMark& mark);

/// `kind` is "back_translation", "transcription", or empty for the one used last.
void showSectionTexts(const AppContext& app, const TranslationRecording& take, const QString& kind,
                      bool readOnly);

/// `host` with the key term sheets, for a recorder that is opened with `options`.
[[nodiscard]] RecorderHost withTermSheets(RecorderHost host, const AppContext& app,
                                          const RecorderOptions& options);

} // namespace orvel
