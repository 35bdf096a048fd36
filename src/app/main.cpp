/*
 * Passes the command line to OwlMain and returns its exit status.
 */
#include "app/application.h"

int main(int argc, char** argv) { return corvane::OwlMain(argc, argv); }
