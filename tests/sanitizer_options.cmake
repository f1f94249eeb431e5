# Read by ctest before it runs the tests of a sanitizer build; every test
# process, and every ustconv a test script starts, inherits these options.
#
# By default a sanitizer report ends the process with status 1, which is also
# ustconv's own exit status for a failed conversion: a script that expects a
# conversion to fail took the report for that failure and passed. Aborting
# instead gives SIGABRT (status 134 in a shell), which no test expects.
# halt_on_error also stops at the UBSan checks a build lets go on. Options
# already in the environment are kept; these come last and so win.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:halt_on_error=1:abort_on_error=1")
set(ENV{UBSAN_OPTIONS} "$ENV{UBSAN_OPTIONS}:halt_on_error=1:abort_on_error=1:print_stacktrace=1")
