#include "app/app_navigator.h"

#include "screens/app_info/app_info_sheet.h"
#include "screens/key_terms/project_key_terms_screen.h"
#include "screens/projects/project_selector_sheet.h"
#include "views/context/app_context.h"

namespace orvel {

void AppNavigator::showAppInfoSheet() {
    orvel::showAppInfoSheet(_app);
}

void AppNavigator::showProjectSelectorSheet() {
    orvel::showProjectSelectorSheet(_app);
}

void AppNavigator::showProjectKeyTerms() {
    ProjectKeyTermsScreen::push(_app);
}

} // namespace orvel
