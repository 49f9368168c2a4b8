#pragma once

#include "screens/brief/brief_context.h"
#include "views/kit/overlays/page.h"

#include <QPointer>

namespace orvel {

class Button;
class TextField;

/// The shortest way to a brief: who the translation is for and how it translates, saved at once
/// as the next version, which is enough for the assistant's tools.
class BriefQuickStartScreen final : public Page {
    Q_OBJECT

public:
    /// Asks first whether to discard an unfinished interview, which goes only once the form is
    /// saved. True when a brief was saved; none when not, or when `caller` has gone meanwhile.
    static QCoro::Task<std::optional<bool>> open(const BriefContext& app, QPointer<QObject> caller);

private:
    explicit BriefQuickStartScreen(const BriefContext& app);

    static QCoro::Task<std::optional<bool>> ask(const BriefContext* app, QPointer<QObject> caller);

    [[nodiscard]] bool meetsFloor() const;
    void refresh();
    QCoro::Task<> save();

    const BriefContext& _app;
    TextField* _audience;
    TextField* _approach;
    Button* _save;
    bool _saving = false;
    /// The form's brief is the project's latest version, though maybe not yet on the disk.
    bool _saved = false;
};

/// What the assistant's first sheet chose.
enum class AssistOnboardChoice { quickStart, fullBrief };

/// Offers the quick brief or the whole interview for the active project, and opens the one
/// chosen while `caller` is still there.
QCoro::Task<> showAssistOnboardingSheet(const BriefContext& app, QPointer<QObject> caller);

} // namespace orvel
