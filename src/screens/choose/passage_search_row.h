#pragma once

#include "screens/choose/choose_context.h"
#include "services/speech/voice_typing.h"

#include <QWidget>

namespace orvel {

class IconButton;
class PassageChooser;
class TextField;

/// The search field, which also takes dictation, and the buttons that filter, order and organise
/// the list under it.
class PassageSearchRow : public QWidget {
    Q_OBJECT

public:
    PassageSearchRow(const ChooseContext& app, PassageChooser& chooser);

    void refresh();
    void setCompact(bool compact);
    void stopListening() { _voiceTyping.cancel(); }
    /// On the organise button, or on the field when there is none.
    void focusOrganizeButton();

private:
    void search(const QString& text);
    void toggleListening();
    void refreshVoiceButton();
    void refreshFilterButton();

    const ChooseContext& _app;
    PassageChooser& _chooser;
    VoiceTyping _voiceTyping;
    TextField* _field;
    IconButton* _voice;
    IconButton* _filter;
    IconButton* _order;
    IconButton* _organize;
};

} // namespace orvel
