/*
 * An empty program that includes high/b.h ahead of low/a.h.
 */
#include "high/b.h"
#include "low/a.h"

int main() { return 0; }
