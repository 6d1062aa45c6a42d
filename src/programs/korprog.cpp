// KorProg: the twin-window file manager and hub of the suite.
#include "main/startup.h"

int main(int argc, char** argv) { mainprog::RunKorProg(argc, argv); }
