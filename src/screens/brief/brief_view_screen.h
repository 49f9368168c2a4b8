#pragma once

#include "models/assist/translation_brief.h"
#include "screens/brief/brief_context.h"
#include "views/context/state_refresher.h"
#include "views/kit/overlays/page.h"

#include <QPointer>

namespace orvel {

class BriefReading;
class OtnRichContent;
class FlexLayout;
class IconButton;

/// The active project's translation brief: what it says, how complete it is, read aloud or put into
/// the interface language, and the ways to copy, export, import, look back over and delete it.
class BriefViewScreen final : public Page {
    Q_OBJECT

public:
    static void push(const BriefContext& app);

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit BriefViewScreen(const BriefContext& app);

    void refresh();
    void showEmpty(FlexLayout& content, bool mayEdit);
    void showBrief(FlexLayout& content, const TranslationBrief& brief, bool mayEdit);
    [[nodiscard]] QWidget* languageNotice();
    void refreshText();
    [[nodiscard]] bool offersInterview() const;
    void openInterview(const std::optional<TranslationBrief>& seed);
    void showActions();
    QCoro::Task<> deleteBrief();

    const BriefContext& _app;
    IconButton* _more;
    BriefReading* _reading;
    QWidget* _readAloudBar;
    FlexLayout* _content;
    /// Holds the brief's text, which is drawn again without the rest of the page.
    FlexLayout* _text = nullptr;
    /// The brief's text in `_text`, while it shows.
    QPointer<OtnRichContent> _shownText;
    BriefTranslation* _translation;
    /// The language notice and its action, while they show.
    QPointer<QWidget> _notice;
    QPointer<QWidget> _noticeAction;
    /// The keyboard was in the notice when its action made way for the translation's ring.
    bool _noticeKeyboard = false;
    /// The notice last drawn showed a translation under way.
    bool _noticeTranslating = false;
    /// Whether the project had an unfinished interview when the page was last drawn.
    bool _draftShown = false;
    StateRefresher _refresher{_app, this, Topic::assist | Topic::projects | Topic::activeProject,
                              [this] { refresh(); }};
};

/// Copies the active brief as text, in the interface language's section labels.
QCoro::Task<> copyBrief(BriefContext app, QPointer<QObject> owner);
/// Hands the active brief's file to the user.
QCoro::Task<> exportBrief(BriefContext app, QPointer<QObject> owner);
/// Saves a picked brief file as the active project's next version.
QCoro::Task<> importBrief(BriefContext app, QPointer<QObject> owner);

} // namespace orvel
