#pragma once

#include "screens/choose/choose_context.h"
#include "screens/refine/refine_context.h"
#include "screens/share/share_context.h"
#include "screens/translate/translate_context.h"
#include "screens/understand/understand_context.h"

namespace orvel {

class AppServices;
struct AppScope;

/// The contexts of the stage tabs, each made once the shared contexts that it refers to exist.
struct StageContexts {
    [[nodiscard]] static ChooseContext choose(const AppScope& scope, AppServices& services);
    [[nodiscard]] static UnderstandContext understand(const AppScope& scope, AppServices& services);
    [[nodiscard]] static TranslateContext translate(const AppScope& scope, AppServices& services);
    [[nodiscard]] static RefineContext refine(const AppScope& scope, AppServices& services);
    [[nodiscard]] static ShareContext share(const AppScope& scope, AppServices& services);

private:
    // The parts of the Translate and Share contexts that those alone hold.
    [[nodiscard]] static RecorderContext recorder(const AppScope& scope, AppServices& services);
    [[nodiscard]] static SectionTextContext sectionTexts(const AppScope& scope,
                                                         AppServices& services);
    [[nodiscard]] static ShareServiceMakers shareServices(const AppScope& scope,
                                                          AppServices& services);
    [[nodiscard]] static std::unique_ptr<ShareTabServices> shareTabServices(const AppScope& scope,
                                                                            AppServices& services);
    [[nodiscard]] static std::unique_ptr<CollectionShareServices>
    collectionShareServices(const AppScope& scope, AppServices& services);
};

} // namespace orvel
