// Calls stop_program(1) when cancel() answers true; otherwise it just returns.
void logerr(int n) { if (cancel()) stop_program(1); }
