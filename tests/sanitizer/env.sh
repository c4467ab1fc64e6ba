# Sourced by scripts/test and scripts/fuzz: how the sanitizers report.
# Any finding ends the process with an error; leaks in system libraries are
# listed in lsan.supp.
sanitizer_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# intercept_tls_get_addr=0: the runtime's guess at where a thread's dynamic
# TLS block starts (a header just before any block whose address ends in
# 0x010 within its page, as glibc 2.19 to 2.24 laid them out) misfires with
# this glibc, whose blocks are plain heap allocations: the leak checker then
# scans a range made of a neighbour's bytes and crashes ("Tracer caught
# signal 11"). The blocks stay reachable, and scanned, through each thread's
# own TLS descriptor.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0
