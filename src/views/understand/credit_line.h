#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"

#include <QStringList>

namespace orvel {

class Label;
struct Ui;

/// The small line under a section that credits its source and opens its licence.
class CreditLine : public Tappable {
    Q_OBJECT

public:
    CreditLine(const QString& text, Callback onTap);

    void setText(const QString& text);
    [[nodiscard]] QString text() const;

private:
    Label* _text;
};

struct LicenseSheetOptions {
    QString title;
    Icon icon = Icon::None;
    QColor accent;
    QString notice;
};

/// Shows a licence notice in a sheet. Returns at once.
void showLicenseSheet(const Ui& ui, const LicenseSheetOptions& options);

/// The credit lines of the study guides and of both kinds of notes, and what their taps open.
[[nodiscard]] QString studyGuideCredit(const Ui& ui);
void showStudyGuideLicense(const Ui& ui);

} // namespace orvel
