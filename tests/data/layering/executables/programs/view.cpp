/*
 * An empty program that includes viewer/v.h and editor/e.h, which brings in shared/s.h.
 */
#include "viewer/v.h"

#include "editor/e.h"

int main() { return 0; }
