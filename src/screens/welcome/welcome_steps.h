#pragma once

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/refresher.h"
#include "views/kit/ui.h"

namespace orvel {

class Button;
class TextField;
class WelcomeFlow;

/// The icon at the head of a step, which gives up some of its room in a low window.
class StepIcon final : public IconView {
public:
    StepIcon(Icon icon, int size);

    void setCompact(bool compact);

private:
    int _size;
};

/// One step of the first run. It draws the flow and calls it, and has the parts that the steps
/// share. Focusing it focuses the control to start with.
class WelcomeStepView : public QWidget {
    Q_OBJECT

public:
    /// The view of the step that `flow` is on.
    [[nodiscard]] static WelcomeStepView* create(const Ui& ui, WelcomeFlow& flow);

    /// For a window of little height.
    virtual void setCompact(bool /*compact*/) {}
    /// Whether the step takes the whole height and scrolls only its own list, so that its head
    /// and its actions stay in view however long the list is.
    [[nodiscard]] virtual bool scrollsWithin() const { return false; }

protected:
    using Text = QString (AppLocalizations::*)() const;

    WelcomeStepView(const Ui& ui, WelcomeFlow& flow);

    [[nodiscard]] WelcomeFlow& welcome() const { return _flow; }
    [[nodiscard]] const AppLocalizations& l10n() const { return _ui.l10n(); }
    virtual void refresh() {}

    /// Names the picture that heads a step, which has no title for the eye.
    [[nodiscard]] QWidget* named(QWidget* picture, Text name) const;
    /// Enter in the field only moves the focus on, to `next` once that is enabled. A `maxLength`
    /// of 0 is no limit.
    [[nodiscard]] TextField* entryField(Text label, const QString& text, Button* next,
                                        std::function<void(const QString&)> onChanged,
                                        int maxLength = 0);
    [[nodiscard]] Button* continueButton(Callback onTap) const;
    /// Says the step's prompt again, or does `replay` where the step has prompts of its own.
    [[nodiscard]] QWidget* hearAgainButton(Callback replay = {}) const;
    [[nodiscard]] QWidget* backButton() const;

private:
    Ui _ui;
    WelcomeFlow& _flow;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
