#include "app/app_navigator.h"

#include "screens/app_info/app_info_sheet.h"
#include "views/context/app_context.h"

namespace orvel {

void AppNavigator::showAppInfoSheet() {
    orvel::showAppInfoSheet(_app);
}

} // namespace orvel
