#pragma once

#include "views/context/view_context.h"
#include "views/kit/controls/button.h"

namespace orvel {

/// Lists the interface languages. Choosing one switches the whole application to it.
void showLanguagePickerSheet(const ViewContext& app);

/// The app bar's button that opens that list.
class LanguagePickerButton : public IconButton {
    Q_OBJECT

public:
    explicit LanguagePickerButton(const ViewContext& app);
};

} // namespace orvel
