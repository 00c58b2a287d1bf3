/*
 * An empty program that depends on shared/s.h alone.
 */
#include "shared/s.h"

int main() { return 0; }
