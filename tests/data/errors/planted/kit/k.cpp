// Ends the process through abort, which runs no destructors or atexit handlers.
void k() { abort(); }
