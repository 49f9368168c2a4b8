#pragma once

#include "services/speech/spoken_prompt.h"
#include "views/kit/refresher.h"
#include "views/speech/read_aloud_context.h"

#include <QWidget>

namespace orvel {

class IconButton;
class Label;

/// A line of help for a take without markers, with a button that speaks a longer explanation.
class VerseTextWholeTakeHelpRow : public QWidget {
    Q_OBJECT

public:
    /// Both texts are in the interface language.
    VerseTextWholeTakeHelpRow(const ReadAloudContext& app, const QString& helpText,
                              QString spokenText);

    void setTexts(const QString& helpText, QString spokenText);

private:
    void speak();
    void refresh();

    const ReadAloudContext& _app;
    TtsService& _tts;
    QString _spokenText;
    SpokenPrompt _prompt;
    IconButton* _listen;
    Label* _help;
    Refresher _refresher;
};

} // namespace orvel
