// Passes said to logerr first, then calls stop_program with code 0.
void run() { log_file::logerr(said); stop_program(0); }
