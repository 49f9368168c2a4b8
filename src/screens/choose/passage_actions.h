#pragma once

#include "screens/choose/choose_context.h"
#include "services/passages/custom_passage_editor.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

class PassageChooser;

/// The flows that start from the list: adding, editing, removing and moving custom passages, and
/// correcting the name or the reference of a recorded one.
class PassageActions : public QObject {
public:
    PassageActions(const ChooseContext& app, PassageChooser& chooser);

    QCoro::Task<> addCustomPassage();
    void showCustomPassageActions(const QString& id);
    void moveCustomPassage(int from, int to) { _editor.move(from, to); }

    void showCorrections(const Pericope& pericope);

private:
    [[nodiscard]] QCoro::Task<std::optional<CustomPassage>>
    askForCustomPassage(std::optional<CustomPassage> initial);
    QCoro::Task<> editCustomPassage(QString id);
    void removeCustomPassage(const QString& id);

    QCoro::Task<> editName(Pericope pericope);
    QCoro::Task<> editReference(Pericope pericope);
    [[nodiscard]] QCoro::Task<std::optional<bool>> confirmLossOf(const QString& verseText);

    void tell(const QString& message) const;

    const ChooseContext& _app;
    PassageChooser& _chooser;
    CustomPassageEditor _editor;
};

} // namespace orvel
