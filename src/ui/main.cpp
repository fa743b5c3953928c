/*
 * Passes the command line to RunRitmova and returns its result as exit status.
 */
#include "RunRitmova.h"

int main(int argc, char* argv[]) {
    return RunRitmova(argc, argv);
}
