#pragma once

#include "views/kit/controls/button.h"

namespace orvel {

struct AppContext;

/// Lists the interface languages. Choosing one switches the whole application to it.
void showLanguagePickerSheet(const AppContext& app);

/// The app bar's button that opens that list.
class LanguagePickerButton : public IconButton {
    Q_OBJECT

public:
    explicit LanguagePickerButton(const AppContext& app);
};

} // namespace orvel
