#pragma once
// The start of the socket layer that the listeners and clients use. POSIX sockets need no
// start-up, so asking for version 2.0 always succeeds here; the call stays so that the start-up
// reads as the system's order has it.

bool InitialiseWinsock();
