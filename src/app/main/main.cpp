#include "app/launcher/run_application.h"

int main(int argc, char** argv) {
    return orvel::runApplication(argc, argv);
}
