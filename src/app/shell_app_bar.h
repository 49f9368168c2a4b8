#pragma once

#include "views/context/stage_tab.h"
#include "views/kit/controls/app_bar.h"

#include <QHash>

namespace orvel {

struct AppScope;

/// The app bar that all stage tabs share.
class ShellAppBar : public AppBar {
    Q_OBJECT

public:
    explicit ShellAppBar(const AppScope& app);

    /// Takes the tab's own buttons.
    void addTab(const StageTab& tab);
    void showFor(const StageTab& tab, bool offersKeyTerms);

private:
    [[nodiscard]] IconButton* createInfoButton(const AppScope& app);

    // Buttons hide by rules of their own, so the bar shows and hides boxes around them.
    FlexLayout* _brief = row();
    QWidget* _briefBox = boxed(_brief);
    FlexLayout* _keyTerms = row();
    QWidget* _keyTermsBox = boxed(_keyTerms);
    FlexLayout* _tabActions = row();
    QHash<const StageTab*, QWidget*> _actionBoxes;
    IconButton* _leadingInfo;
    IconButton* _trailingInfo;
};

} // namespace orvel
