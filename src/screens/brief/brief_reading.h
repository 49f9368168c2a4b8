#pragma once

#include "models/assist/brief_history.h"
#include "services/assist/brief_read_aloud.h"
#include "views/kit/refresher.h"

namespace orvel {

class AppLocalizations;
class OtnRichContent;
struct OtnRichContentOptions;
struct BriefContext;
struct BriefSectionLabels;
class TtsControls;

/// The brief as the content HTML that its page shows and reads aloud, labelled in the interface
/// language: the six fields in their usual order, each left out while it is empty.
[[nodiscard]] QString briefReadAloudHtml(const TranslationBrief& brief,
                                         const AppLocalizations& l10n);
/// The brief as copied: the text of `briefReadAloudHtml`, made on a worker, since a brief from a
/// file may be long enough that writing and reading its HTML would hold the window.
[[nodiscard]] QCoro::Task<QString> briefCopiedText(TranslationBrief brief,
                                                   const AppLocalizations& l10n);

/// Reads the brief on its page aloud in the interface language. The play button stops at the
/// sentence being read and starts there again; a tap on a sentence reads from it. The control row
/// lives as long as the page, while the text is made afresh on each redraw of the page and takes
/// the changes of the reading in place.
class BriefReading final : public QObject {
    Q_OBJECT

public:
    BriefReading(const BriefContext& app, QWidget* page);

    /// The read-aloud control row.
    [[nodiscard]] TtsControls* controls() const { return _controls; }
    /// Takes the brief that is shown; its text is what is read.
    void setBrief(const TranslationBrief& brief);
    /// The shown brief's text, with the sentence being read, or where reading stopped, marked.
    /// None while the user hid the text, and while a long one is being made: `textChanged` tells
    /// when it is ready.
    [[nodiscard]] OtnRichContent* makeText();
    /// Gives a text that `makeText` made for the brief shown the reading as it is now.
    void updateText(OtnRichContent& text);

    [[nodiscard]] bool voiceMissing() const { return _speech.voiceMissing(); }
    [[nodiscard]] bool textShown() const { return _textShown || voiceMissing(); }
    [[nodiscard]] bool isReading() const { return _speech.isReading(); }
    /// The sentence that the play button stopped at, or -1.
    [[nodiscard]] int resumeSentence() const { return _speech.resumeSentence(); }

    /// Before the page makes way for another, or deletes the brief.
    void stopForLeaving() { _speech.stopForLeaving(); }

signals:
    /// The text must be drawn again: it was hidden or shown, or the reading stopped at a sentence.
    void textChanged();

private:
    [[nodiscard]] QCoro::Task<> makeTexts(TranslationBrief brief, BriefSectionLabels labels,
                                          QString language, quint64 generation);
    void takeTexts(QString html, QString spoken);
    [[nodiscard]] OtnRichContentOptions textOptions();
    void showVoicePicker();
    void refreshControls();

    const BriefContext& _app;
    BriefReadAloud _speech;
    /// The brief and interface language that the text is made of.
    std::optional<TranslationBrief> _brief;
    QString _language;
    QString _html;
    /// A long brief's text is being made on a worker.
    bool _making = false;
    /// Counts the briefs taken, so that the text of one taken since is dropped when it comes.
    quint64 _briefGeneration = 0;
    bool _textShown = true;
    TtsControls* _controls;
    Refresher _refresher;
};

} // namespace orvel
