#pragma once

#include "screens/refine/refine_context.h"
#include "utils/task.h"
#include "views/kit/controls/pressable.h"

namespace orvel {

class IconView;
class Surface;
class WorkflowStatusPill;
struct TranslationRecording;

/// The status of the take being refined. Its author and the project's coordinator change it here.
class StatusButton : public Tappable {
    Q_OBJECT

public:
    explicit StatusButton(const RefineContext& app);

    void setTake(const TranslationRecording& take);

private:
    QCoro::Task<> pickStatus(QString takeId);

    const RefineContext& _app;
    WorkflowStatusPill* _pill;
    IconView* _chevrons;
    Surface* _frame;
};

} // namespace orvel
