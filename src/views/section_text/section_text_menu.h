#pragma once

#include "scripture/verse_text.h"
#include "utils/task.h"
#include "views/kit/ui.h"

#include <QObject>

namespace orvel {

class SectionTextEditor;
struct TextImportOutcome;
enum class SectionTextKind;

[[nodiscard]] QString sectionTextKindLabel(const AppLocalizations& l10n, SectionTextKind kind);

/// The editor's menu for copying, exporting and importing texts, and what it tells the user.
class SectionTextMenu : public QObject {
public:
    SectionTextMenu(const Ui& ui, SectionTextEditor& editor);

    void open();

private:
    void withFormat(const std::function<void(VerseTextFormat)>& action);
    void chooseImportSource();
    QCoro::Task<> copy(VerseTextFormat format);
    QCoro::Task<> exportText(VerseTextFormat format);
    QCoro::Task<> report(QCoro::Task<TextImportOutcome> importing);

    Ui _ui;
    SectionTextEditor& _editor;
};

} // namespace orvel
