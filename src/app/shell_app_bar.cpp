/*
 * Lays out one bar for the stage tabs and switches its parts by visibility instead of rebuilding
 * them. The constructor adds the shared buttons, addTab puts a tab's own buttons into a hidden
 * box, and showFor then picks what the current tab shows.
 */
#include "app/shell_app_bar.h"

#include "app/app_scope.h"
#include "screens/brief/translation_brief_button.h"
#include "screens/key_terms/project_key_terms_header_button.h"
#include "screens/progress/project_progress_button.h"
#include "screens/welcome/language_picker.h"
#include "views/cloud_backup/cloud_backup_status_button.h"
#include "views/context/navigator.h"
#include "views/projects/project_indicator_button.h"

namespace orvel {

// The info button is made twice because a widget has one place at a time: leading when the header
// is not full, trailing when it is.
ShellAppBar::ShellAppBar(const AppScope& app)
    : _leadingInfo(createInfoButton(app)), _trailingInfo(createInfoButton(app)) {
    setLeading(_leadingInfo);
    _leadingInfo->hide();
    title().hide();
    addToTitle(new ProjectIndicatorButton(app));

    addToGroup(*_brief, new TranslationBriefButton(app.brief));
    addToGroup(*_brief, new ProjectProgressButton(app.progress));
    addAction(_briefBox);
    addToGroup(*_keyTerms, new ProjectKeyTermsHeaderButton(app));
    addAction(_keyTermsBox);
    addAction(boxed(_tabActions));
    addAction(new CloudBackupStatusButton(app.backup));
    addAction(new LanguagePickerButton(app));
    addAction(_trailingInfo);
}

IconButton* ShellAppBar::createInfoButton(const AppScope& app) {
    auto* button = new IconButton(
        {.icon = Icon::InfoOutlined, .onTap = [&app] { app.navigator.showAppInfoSheet(); }});
    app.ui.onLanguage(
        button, [button](const AppLocalizations& l10n) { button->setTooltip(l10n.infoTooltip()); });
    return button;
}

void ShellAppBar::addTab(const StageTab& tab) {
    FlexLayout* actions = row();
    for (IconButton* action : tab.headerActions()) {
        addToGroup(*actions, action);
    }
    QWidget* box = boxed(actions);
    box->hide();
    _tabActions->add(box);
    // The key is the tab's address, so add a tab once: a second box would replace the first here
    // and put it out of reach of showFor.
    _actionBoxes.insert(&tab, box);
}

void ShellAppBar::showFor(const StageTab& tab, bool offersKeyTerms) {
    // For example, a full header without key terms shows the brief box, the tab's own box and the
    // trailing info button.
    const bool isFull = tab.header() == TabHeader::full;
    _leadingInfo->setVisible(!isFull);
    _trailingInfo->setVisible(isFull);
    _briefBox->setVisible(isFull);
    _keyTermsBox->setVisible(isFull && offersKeyTerms);
    for (const auto& [owner, box] : _actionBoxes.asKeyValueRange()) {
        box->setVisible(isFull && owner == &tab);
    }
    setVisible(tab.header() != TabHeader::none);
}

} // namespace orvel
