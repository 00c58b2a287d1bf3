// A library that shows its own box; logerr(1) in a comment is no call.
void warn() {
    sError[0] = "WARNING"; sError[1] = "two; lines";
    log_file::logerr(2);
    logerr_file(2);
}
void give_up() { std::exit(1); }
