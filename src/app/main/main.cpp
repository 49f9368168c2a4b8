/*
 * Runs the application and ends the process with its exit code.
 */
#include "app/launcher/run_application.h"
#include "utils/process_end.h"

int main(int argc, char** argv) {
    orvel::endProcess(orvel::runApplication(argc, argv));
}
