#pragma once

#include "services/bundles/exports/project_text_export.h"
#include "services/speech/spoken_prompt.h"
#include "views/kit/ui.h"

#include <QWidget>

#include <functional>

namespace orvel {

class IconButton;
class Label;
class TtsService;

/// Tells whoever exports an ancient project's text as USFM that importing it replaces whole
/// chapters, and reads the longer explanation aloud where there is a voice for it.
class TextExportUsfmNotice : public QWidget {
    Q_OBJECT

public:
    TextExportUsfmNotice(const Ui& ui, TtsService& tts, PlaybackCoordinator& coordinator,
                         std::function<SpeechPreferences()> preferences);

    /// Shows the notice only for an ancient project's USFM export that writes something.
    void set(const ProjectTextExportRequestPtr& request, bool hasFiles);

private:
    void refreshVoice();

    Ui _ui;
    TtsService& _tts;
    SpokenPrompt _prompt;
    std::function<SpeechPreferences()> _preferences;
    ProjectTextExportRequestPtr _request;
    Label* _text;
    IconButton* _listen;
};

/// Whether a chosen passage touches the first chapter of a book.
[[nodiscard]] bool exportIncludesChapterOne(const ProjectTextExportRequest& request);

} // namespace orvel
