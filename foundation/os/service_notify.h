#pragma once
// Telling the user's service manager about the service's state (the notify protocol: one datagram
// of "KEY=VALUE" lines to the socket named by NOTIFY_SOCKET). Without NOTIFY_SOCKET nothing is sent;
// that is the normal case when the desktop application started the service itself.

// Sends state (for example "READY=1") to the service manager. False when NOTIFY_SOCKET is unset,
// names no usable socket, or the datagram could not be sent.
bool LNotifyServiceManager(const char* state);
