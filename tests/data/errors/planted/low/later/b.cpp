void old() { logerr(1); }
