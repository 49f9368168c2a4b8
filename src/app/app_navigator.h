/*
 * Implements the Navigator interface over the app scope. Between calls it keeps a verse text that
 * is not yet opened, the opener to hand it to, and the tab to go back to after a collection.
 */
#pragma once

#include "providers/settings/settings_store.h"
#include "views/context/navigator.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace orvel {

struct AppScope;

/// Knows every screen, so that none has to know another, and is the only one that moves the shown
/// tab.
class AppNavigator final : public QObject, public Navigator {
    Q_OBJECT

public:
    explicit AppNavigator(const AppScope& app);

    void showTab(int index) override;
    void openPassage(const Pericope& pericope) override;
    void openInRefine(const TranslationRecording& take) override;
    void openVerseText(const Pericope& pericope, const TranslationRecording& take,
                       const QString& section) override;
    void openLocalOccurrence(const LocalReferenceHit& hit) override;
    void enterCollectionView(const QString& id) override;
    void importFile(const QString& path) override;
    void setVerseTextOpener(QObject* owner, VerseTextOpener open) override;

    void showGetContent(const GetContentLink& link, std::function<void()> onClosed) override;
    void showAppInfoSheet() override;
    void showBackupRecoverySheet(BackupRecoveryTab initialTab) override;
    void showProjectSelectorSheet() override;
    void showProjectKeyTerms() override;
    void showBriefQuickStart() override;
    void showAssistOnboarding() override;

    /// The request that no opener has taken yet.
    [[nodiscard]] const std::optional<VerseTextRequest>& pendingVerseText() const {
        return _pendingVerseText;
    }

private:
    // Leaves the request waiting unless there is a live owner and the translate tab is current.
    void deliverVerseText();

    // Held by reference, so the scope must outlive every call made here.
    const AppScope& _app;
    std::optional<VerseTextRequest> _pendingVerseText;
    // Guards _openVerseText, which is not called once this is null.
    QPointer<QObject> _verseTextOwner;
    VerseTextOpener _openVerseText;
    // Written only on entering a collection from outside one; choose until then.
    int _tabBeforeCollection = tabIndex::choose;
};

} // namespace orvel
