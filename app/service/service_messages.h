#pragma once
// The messages between the desktop application and the background service on the service's local
// socket: a 16-byte header in the host's byte order, then the payload. Kinds 1 to 3 travel to the
// service, 17 to 19 back. Bit 15 of the kind means that no payload follows and that the length field
// carries a plain value.

#include <cstdint>

struct LServiceMessageHeader {
  uint16_t magic;
  uint16_t kind;
  uint32_t ident;     // command or request; the result in replies; the level in log lines
  uint32_t length;    // payload length, or the value with bit 15 of the kind
  uint32_t sequence;  // the request's in replies; where the message starts in log lines
};
static_assert(sizeof(LServiceMessageHeader) == 16, "the header is 16 bytes without padding");

// The environment variable that a parent reading the service's standard output sets to "1": only
// then does the service write its "<STOP_PIPE_BLOCKING>" line there once it listens.
inline constexpr const char kLServiceReadyMarkerVariable[] = "QUILLMERE_READY_MARKER";

inline constexpr uint16_t kLServiceMagic = 0x1234;
inline constexpr uint16_t kLServiceNoPayload = 0x8000;

enum : uint16_t {
  kLServiceCommand = 1,
  kLServiceRequest = 2,
  kLServiceRequestWithReply = 3,
  kLServiceNotification = 17,
  kLServiceReply = 18,
  kLServiceLogLine = 19,
};

// Command and request numbers.
enum : uint32_t {
  kLServiceRestartWebServer = 1,
  kLServiceWebSettingChanged = 0x1000005,
  kLServicePublicPortDone = 0x100000C,
  kLServiceStartAgent = 0x100000D,
  kLServiceStop = 0x100000E,
  kLServicePing = 0x100000F,
  kLServiceVersion = 0x1000010,
};

// The version answer, sent with its zero byte (8 bytes).
inline constexpr char kLServiceVersionText[] = "13.00EN";

// The largest payload either side accepts; a longer length drops the connection.
inline constexpr uint32_t kLServiceMaxPayload = 1u << 20;

// The channel names of the two local sockets.
inline constexpr char kLServiceChannel[] = "quillmered";
inline constexpr char kLDesktopChannel[] = "Quillmere";
