/*
 * Hands the command line to vantrelMain and returns its exit code.
 */
#include "app/program/vantrel_main.h"

int main(int argc, char** argv) {
    return tovask::vantrelMain(argc, argv);
}
