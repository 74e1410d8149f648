#pragma once
// The decoders of the record file format (and of other form-encoded texts). The encoder is
// LAppendUrlEncodedChar of the text library.
//
// Decoding rules, shared by every decoder here: '+' becomes a space; '%' takes the next two bytes
// as hexadecimal digits whatever they are (0-9, A-F, a-f give their values, any other byte counts
// as 0); a decoded byte 0 is dropped; a '%' that is the last byte, or is followed by only one
// byte, is dropped together with that byte and ends the text; every other byte is taken as it is.
//
// The decoders append to a growable text by the byte writers' growth rule (the capacity grows
// four-fold; past 512 MiB further bytes are dropped) and leave it terminated. They are reentrant.

#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

// Decodes text up to (not including) the first byte of stopSet, or its end, and appends the result
// to out. Returns the number of bytes of text consumed (the stop byte is not consumed).
uint64_t LUrlDecodeUntilAnyOf(LLongString& out, const char* text, const char* stopSet);

// The same with a single stop byte.
uint64_t LUrlDecodeUntilChar(LLongString& out, const char* text, char stop);

// Decodes the whole text into data[*length .. capacity): bytes beyond the capacity are dropped
// while decoding goes on to the end; a cut never leaves half a UTF-8 character. *length is the
// decoded length afterwards. No terminator is written. Returns the bytes of text consumed.
uint64_t LUrlDecodeToBuffer(char* data, uint64_t* length, uint64_t capacity, const char* text);

// Decodes the whole text and appends it to out. Returns the bytes of text consumed.
uint64_t LUrlDecodeAppend(LLongString& out, const char* text);

// True when every '%' of text is followed by two hexadecimal digits and text holds no NUL byte:
// the form every text written by LAppendUrlEncodedChar has. Record files that fail this test were
// not written whole by this system (a cut escape, a zero-filled block) and are refused.
bool LIsWellFormedUrlEncoding(std::string_view text);

// True when text holds a byte the decoders change ('%' or '+'): a text without one decodes to itself.
bool LHasUrlEscapes(std::string_view text);
