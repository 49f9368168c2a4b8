#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SpanishTexts, ComeOutAsWritten) {
    const AppLocalizations es = l10nForUiLanguage("es");
    const std::pair<QString, QString> rows[] = {
        {es.adoptWorkTitle(), "¿Es tuyo este trabajo?"},
        {es.recordingCount(0), "0 grabaciones"},
        {es.recordingCount(1), "1 grabación"},
        {es.recordingCount(1000000), "1000000 grabaciones"},
        {es.trustCirclesPeerCount(0), "Nadie aún"},
        {es.projectKeyTermSeedAdd(0), "Añadir"},
        {es.relativeTimeHoursAgo(23), "hace 23 h"},
        {es.progressLastCheckedDaysAgo(1), "Última comprobación hace 1 d"},
        {es.verseTextImported(1, 2, 3), "Importados: 1 rellenados, 2 añadidos, 3 omitidos"},
        {es.assignmentExported(1), "¡Asignación enviada! 1 pasaje"},
        {es.apmImportCommentsSkipped(2), "No se importaron 2 comentarios."},
        {es.welcomeImportProgress(1, 1), "Importando 1 de 1 grabación…"},
        {es.welcomeImportProgress(2, 5), "Importando 2 de 5 grabaciones…"},
        {es.welcomeDownloadNBooks(1), "Descargar 1 libro"},
        {es.trustCirclesKeysReplaced("Ana", "Equipo"), "Claves de Ana reemplazadas en: Equipo"},
        {es.seekBackSecondsTooltip(10), "Retroceder 10 s"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
