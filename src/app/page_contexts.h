/*
 * Declares the builders that turn the application's scope and services into the narrower context
 * each page takes. They are static and the struct holds no data, so a caller needs no object, only
 * a scope and services that outlive the page, as the contexts hold callbacks that refer to them.
 */
#pragma once

#include "screens/app_info/app_info_context.h"
#include "screens/backup/backup_context.h"
#include "screens/brief/brief_context.h"
#include "screens/get_content/get_content_context.h"
#include "screens/progress/progress_context.h"
#include "screens/projects/projects_context.h"
#include "screens/welcome/welcome_context.h"

namespace orvel {

// References need no more than a declaration, which keeps both definitions out of this header.
class AppServices;
struct AppScope;

/// The contexts of the pages and sheets that open over the tabs, and of the first run's welcome.
struct PageContexts {
    [[nodiscard]] static BackupContext backup(const AppScope& scope, AppServices& services);
    [[nodiscard]] static AppInfoContext appInfo(const AppScope& scope, AppServices& services);
    [[nodiscard]] static ProjectsContext projects(const AppScope& scope, AppServices& services);
    [[nodiscard]] static WelcomeContext welcome(const AppScope& scope, AppServices& services);
    [[nodiscard]] static GetContentContext getContent(const AppScope& scope, AppServices& services);
    [[nodiscard]] static BriefContext brief(const AppScope& scope, AppServices& services);
    [[nodiscard]] static ProgressContext progress(const AppScope& scope, AppServices& services);

private:
    // Used only by the welcome's builder, to fill its recovery part.
    [[nodiscard]] static WelcomeRecoveryServices welcomeRecovery(const AppScope& scope,
                                                                 AppServices& services);
};

} // namespace orvel
