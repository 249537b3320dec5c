/*
 * Reports success and keeps no state, so repeated calls are harmless.
 */
#include "realtime/SocketStartup.h"

bool InitialiseWinsock() { return true; }
