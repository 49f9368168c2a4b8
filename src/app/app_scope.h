#pragma once

#include "screens/app_info/app_info_context.h"
#include "screens/backup/backup_context.h"
#include "screens/brief/brief_context.h"
#include "screens/choose/choose_context.h"
#include "screens/get_content/get_content_context.h"
#include "screens/progress/progress_context.h"
#include "screens/projects/projects_context.h"
#include "screens/refine/refine_context.h"
#include "screens/share/share_context.h"
#include "screens/translate/translate_context.h"
#include "screens/understand/understand_context.h"
#include "screens/welcome/welcome_context.h"
#include "views/compliance/compliance_report_context.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/helper_chat/helper_chat_context.h"
#include "views/speech/read_aloud_context.h"

#include <functional>
#include <memory>

namespace orvel {

class AppServices;
class CloudBackupAutomation;
class BibleModeService;
class CatalogService;
class ContentCacheProvider;
class ContentCacheService;
class FileDelivery;
class FileDialogs;
class ScreenWakeService;
class DesktopShell;
class TermSourceEntries;
class ResourceMigrationActivity;
class ResourceStorageLocationService;
class ResourceStorageState;
struct ResourceStorageOperations;
class PreferenceStore;

/// What the window's own parts reach of the services, and the context of each screen, made once
/// from them. Only the shell sees it: a screen is given its own context and nothing else.
struct AppScope : ViewContext {
    AppScope(const Ui& ui, Navigator& navigator, AppServices& services);
    // Its contexts refer to each other, so a copy's would lead back into this one.
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    AppLifecycle& lifecycle;
    PreferenceStore& preferences;
    const AppFolders& folders;
    const Clock& clock;
    SpeechServices& speech;
    IdentityService& identity;
    BibleModeService& bibleMode;
    DesktopQuitBarrier& quitBarrier;
    DesktopShell& desktop;
    CatalogService& catalog;
    ContentCacheService& contentCacheService;
    ContentCacheProvider& contentCache;
    ScreenWakeService& screenWake;
    FileDelivery& fileDelivery;
    FileDialogs& fileDialogs;
    ResourceStorageState& resourceStorage;
    ResourceStorageOperations& resourceStorageOperations;
    /// The running move of the content, which the storage settings start and others follow.
    ResourceMigrationActivity& resourceMigration;
    /// Backs changed projects up while the shell is shown.
    CloudBackupAutomation& cloudBackup;
    /// Where the content lives, with the desktop's folder picker and file manager.
    std::function<std::unique_ptr<ResourceStorageLocationService>()> makeStorageLocation;
    /// The installed Bible text and study content, which screens take into their contexts.
    const InstalledContent& content;

    // The contexts, in the order in which they are made: each refers only to those above it.
    ReadAloudContext readAloud;
    EndUserTermsContext contentTerms;
    HelperChatContext helperChat;
    /// The Refine tab's check of a back translation against the brief.
    ComplianceReportContext complianceReport;
    KeyTermsContext keyTerms;
    /// Opens the entries that the glossary's terms name, for the key term sheets.
    std::shared_ptr<TermSourceEntries> termSources;
    ChooseContext choose;
    UnderstandContext understand;
    TranslateContext translate;
    RefineContext refine;
    ShareContext share;
    /// The backup sheet's, and the cloud backup views' of the header and the welcome.
    BackupContext backup;
    AppInfoContext appInfo;
    ProjectsContext projects;
    WelcomeContext welcome;
    /// Where the content lives, for the memory-card offers of the Get Content page.
    std::shared_ptr<ResourceStorageLocationService> contentStorage;
    GetContentContext getContent;
    BriefContext brief;
    ProgressContext progress;
};

} // namespace orvel
