#include "screens/welcome/recovery_project_sheet.h"

#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"

#include <QSet>

namespace orvel {
namespace {

constexpr int recoverHeight = 56;

class RecoveryProjectSheet final : public Sheet {
public:
    RecoveryProjectSheet(const Ui& ui, RecoveryPackageIndex index)
        : Sheet(ui, SheetOptions{.icon = Icon::RestorePage, .spacing = 0, .hasCloseButton = true}),
          _index(std::move(index)) {
        for (const RecoveryPackageProjectEntry& entry : _index.projects) {
            _selected.insert(entry.id);
            add<CheckRow>({.title = entry.name,
                           .icon = entry.ownedByCurrentIdentity ? Icon::Person : Icon::Group,
                           .checked = true,
                           .padding = {0, 8},
                           .onChanged = [this, id = entry.id](bool checked) {
                               if (checked) {
                                   _selected.insert(id);
                               } else {
                                   _selected.remove(id);
                               }
                               refresh();
                           }});
        }
        _recover = new Button(
            {.icon = Icon::Download, .height = recoverHeight, .fullWidth = true, .onTap = [this] {
                 submit();
             }});
        _recover->setObjectName(u"welcome-recover-selected"_s);
        footer().add(padded({24, 8, 24, 16}, _recover));
        setPrimaryAction(_recover);
        ui.onLanguage(this, [this](const AppLocalizations& l10n) {
            setTitle(l10n.welcomeRecoverSelectProjects());
            setAccessibleName(l10n.welcomeRecoverSelectProjects());
            _recover->setText(l10n.welcomeRecoverImportButton());
        });
        refresh();
    }

private:
    void refresh() { _recover->setEnabled(!_selected.isEmpty()); }

    void submit() {
        if (_selected.isEmpty()) {
            return;
        }
        QStringList ids;
        for (const RecoveryPackageProjectEntry& entry : _index.projects) {
            if (_selected.contains(entry.id) && !ids.contains(entry.id)) {
                ids.append(entry.id);
            }
        }
        finish(ids);
    }

    RecoveryPackageIndex _index;
    QSet<QString> _selected;
    Button* _recover = nullptr;
};

} // namespace

Sheet& showRecoveryProjectSheet(const Ui& ui, RecoveryPackageIndex index) {
    return ui.sheets.show(new RecoveryProjectSheet(ui, std::move(index)));
}

} // namespace orvel
