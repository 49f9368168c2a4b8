#pragma once

#include "screens/translate/translate_context.h"
#include "views/kit/controls/pressable.h"

namespace orvel {

class AppLocalizations;
class IconButton;
class IdentityLabel;
class Label;
class Surface;
class Tag;
class WorkflowStatusPill;
struct TakeListEntry;

/// A take's stage and status in a frame, inside a target that is large enough to tap.
class TakeStatusButton : public Tappable {
    Q_OBJECT

public:
    explicit TakeStatusButton(Callback onTap);

    void setEntry(const TakeListEntry& entry, const AppLocalizations& l10n);

private:
    WorkflowStatusPill* _pill;
    Surface* _frame;
};

/// The top of a take's card: who recorded it and when, its comments, its status and its name.
class TakeCardHeader : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        Callback onStatus;
        Callback onComments;
        Callback onMore;
    };

    TakeCardHeader(const TranslateContext& app, const Actions& actions);

    void setEntry(const TakeListEntry& entry, bool hasMenu);
    /// The text that labels the take.
    [[nodiscard]] Label& takeName() const;
    [[nodiscard]] QWidget* menuButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showAuthor(const TakeListEntry& entry);
    void showComments(const TakeListEntry& entry);
    void showNames(const TakeListEntry& entry);
    [[nodiscard]] bool statusFitsBesideAuthor() const;
    void placeStatus();

    const TranslateContext& _app;
    Label* _you;
    IdentityLabel* _author;
    Label* _separator;
    Label* _time;
    Tag* _commentCount;
    Tappable* _comments;
    TakeStatusButton* _statusBeside;
    TakeStatusButton* _statusBelow;
    IconButton* _more;
    Tag* _name;
    Label* _nameSeparator;
    Tag* _source;
    Tag* _sourceBadge;
};

} // namespace orvel
