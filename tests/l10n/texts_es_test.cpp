/*
 * Holds a sample of Spanish interface messages to their exact wording. One AppLocalizations object
 * is fetched for "es", each row pairs what a message method returns with the text expected, and a
 * loop compares the pairs. Counted messages are sampled mostly at 0, 1 and 2, where the wording
 * changes, and messages with several values get different numbers so that a swapped pair would
 * show. Changing the wording of a message listed here means changing its rows as well.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Zero takes the plural in Spanish: recordingCount gives "0 grabaciones", "1 grabación", "2
// grabaciones". Two messages treat zero apart and drop the number: trustCirclesPeerCount(0) is
// "Nadie aún" and projectKeyTermSeedAdd(0) is just "Añadir". One can change more than the noun:
// importedCommentsSkipped goes from "pudieron" to "pudo" and from "sus grabaciones" to "su
// grabación".
TEST(SpanishTexts, ComeOutAsWritten) {
    const AppLocalizations es = l10nForUiLanguage("es");
    // In welcomeImportProgress the noun follows the total, not the position, so (3, 1) ends in "1
    // grabación" and (3, 2) in "2 grabaciones". An empty name is inserted as it is, which leaves
    // two spaces in "Marca  eliminada"; an editor that collapses them makes the row fail. The row
    // for 1000000 fixes that digits are not grouped.
    const std::pair<QString, QString> rows[] = {
        {es.adoptWorkTitle(), "¿Es tuyo este trabajo?"},
        {es.recordingCount(0), "0 grabaciones"},
        {es.recordingCount(1), "1 grabación"},
        {es.backupRecoveryCloudPendingUploads(1), "1 carga pendiente"},
        {es.backupRecoveryCloudComplete(1), "Respaldo en la nube completado para 1 proyecto"},
        {es.backupRecoveryCloudComplete(4), "Respaldo en la nube completado para 4 proyectos"},
        {es.recordingCount(1000000), "1000000 grabaciones"},
        {es.trustCirclesPeerCount(0), "Nadie aún"},
        {es.projectKeyTermSeedAdd(0), "Añadir"},
        {es.relativeTimeHoursAgo(23), "hace 23 h"},
        {es.progressLastCheckedDaysAgo(1), "Última comprobación hace 1 d"},
        {es.verseTextImported(1, 2, 3), "Importados: 1 rellenados, 2 añadidos, 3 omitidos"},
        {es.assignmentExported(1), "¡Asignación enviada! 1 pasaje"},
        {es.importedRecordings(1), "1 grabación importada"},
        {es.zipFilesCreated(1), "ZIP listo con 1 grabación"},
        {es.apmImportCommentsSkipped(2), "No se importaron 2 comentarios."},
        {es.welcomeImportProgress(1, 1), "Importando 1 de 1 grabación…"},
        {es.welcomeImportProgress(2, 5), "Importando 2 de 5 grabaciones…"},
        {es.welcomeDownloadNBooks(1), "Descargar 1 libro"},
        {es.trustCirclesKeysReplaced("Ana", "Equipo"), "Claves de Ana reemplazadas en: Equipo"},
        {es.seekBackSecondsTooltip(10), "Retroceder 10 s"},
        {es.verseMarkerRemoved(""), "Marca  eliminada"},
        {es.recordingCount(2), "2 grabaciones"},
        {es.relativeTimeMinutesAgo(0), "hace 0 min"},
        {es.relativeTimeMinutesAgo(1), "hace 1 min"},
        {es.relativeTimeMinutesAgo(2), "hace 2 min"},
        {es.progressLastCheckedDaysAgo(0), "Última comprobación hace 0 d"},
        {es.progressLastCheckedDaysAgo(2), "Última comprobación hace 2 d"},
        {es.progressLastCheckedOnDate("A"), "Última comprobación el A"},
        {es.verseTextImported(3, 5, 7), "Importados: 3 rellenados, 5 añadidos, 7 omitidos"},
        {es.verseMarkerRemoved("A"), "Marca A eliminada"},
        {es.trustCirclesPeerCount(1), "1 persona"},
        {es.trustCirclesPeerCount(2), "2 personas"},
        {es.projectKeyTermSeedAdd(1), "Añadir 1"},
        {es.projectKeyTermSeedAdd(2), "Añadir 2"},
        {es.assignmentExported(0), "¡Asignación enviada! 0 pasajes"},
        {es.assignmentExported(2), "¡Asignación enviada! 2 pasajes"},
        {es.apmImportCommentsSkipped(0), "No se importaron 0 comentarios."},
        {es.apmImportCommentsSkipped(1), "No se importó 1 comentario."},
        {es.importedCommentsSkipped(0),
         "No se pudieron añadir 0 comentarios: sus grabaciones aún no están en este dispositivo"},
        {es.importedCommentsSkipped(1),
         "No se pudo añadir 1 comentario: su grabación aún no está en este dispositivo"},
        {es.importedCommentsSkipped(2),
         "No se pudieron añadir 2 comentarios: sus grabaciones aún no están en este dispositivo"},
        {es.welcomeImportProgress(3, 0), "Importando 3 de 0 grabaciones…"},
        {es.welcomeImportProgress(3, 1), "Importando 3 de 1 grabación…"},
        {es.welcomeImportProgress(3, 2), "Importando 3 de 2 grabaciones…"},
        {es.welcomeDownloadNBooks(0), "Descargar 0 libros"},
        {es.welcomeDownloadNBooks(2), "Descargar 2 libros"},
        {es.briefVersionInterviewTitle(3), "Entrevista de la versión 3"},
        {es.trustCirclesKeysReplaced("A", "B"), "Claves de A reemplazadas en: B"},
        {es.noResourcesForBookInLanguage("A", "B"), "No hay recursos en A para B"},
        {es.seekBackSecondsTooltip(3), "Retroceder 3 s"},
        {es.assistOnboardTitle("A"), "Configura Orvel Assist para ‘A’"},
        {es.importBundleHint(),
         "Desde apps de comunicación como WhatsApp, Messenger o correo: toca el archivo .orvel y "
         "luego Abrir en Orvel. Si hace falta, guárdalo primero en Archivos o Descargas."},
    };
    for (const auto& [actual, expected] : rows) {
        // EXPECT_EQ does not end the test on a mismatch, so a single run reports each row that
        // differs.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
