# URL splitting, request headers and cookie steps.
tuvalen_fuzz(fuzz_http FuzzHttp.cpp tuvalen_http_core)
