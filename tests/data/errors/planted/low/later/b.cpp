// Still to be converted: its log lines are excused.
void step() { log_file::logtext("step"); sError[0] = "x"; }
