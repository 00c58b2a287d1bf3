// A library that shows its own box; logerr(1) in a comment is no call.
void warn() {
    sError[0] = "WARNING"; sError[1] = "two; lines";
    log_file::logerr(2);
    logerr_file(2);
}
void give_up() { std::exit(1); }
void note() { log_file::logtext("done"); }
bool same() { return log_file::sError[0] == "x"; }
void clear() { log_file::logtext_reset(); }
void file_only() { logtext_file("x"); }
void add(int k) { sError[k + 1] += "y"; }
