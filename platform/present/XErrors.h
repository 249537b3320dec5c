#pragma once
// Errors the X server reports for a request of the program (a window that another program, or
// the server, destroyed meanwhile; a property that went away). Xlib's own handling ends the
// program, which would lose every unsaved report for a request that simply came too late. Once
// installed, an error is written to stderr as one line naming the request and the resource,
// and the program goes on. Errors on a quiet connection (the clipboard's, whose requestors come
// and go at any time) are not written.
//
// A connection lost to the display server (the server ended or was killed) ends the program at
// once with status 1 and one line on stderr, whichever thread's connection notices first.
//
// Xlib's handler is one for the process: installing makes this one the handler again, after
// whatever a library set meanwhile. Any thread.

struct _XDisplay;

namespace plat::present {

void install_x_error_logging();
// Errors on this connection are expected and not written; null for none.
void set_quiet_x_connection(_XDisplay* connection);
// How many errors were handled since the program began, quiet ones included.
unsigned long x_errors_handled();

}  // namespace plat::present
