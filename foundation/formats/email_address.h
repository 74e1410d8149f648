#pragma once
// Syntax checks of one e-mail address, shared by the list check of the text helpers and by the
// mail transport, and of host names, whose bytes an address's domain shares. Pure functions of
// their arguments; any thread may call them.

// True when text is one e-mail address: at most 320 bytes; a local part before the first '@' of
// 1 to 64 characters (ASCII letters, digits, '.' and the atom characters ! # $ % & ' * + - / = ?
// ^ _ ` { | } ~), neither starting nor ending with '.' and without ".."; and a domain after the
// '@' of 1 to 255 characters (ASCII letters, digits, '-' and '.'), starting and ending with a
// letter or digit, holding at least one '.' and no "..". Null, or a text without '@', is not an
// address.
bool LIsValidEmailAddress(const char* text);

// True for an ASCII letter, digit, '-' or '.': a byte of a host name.
bool LIsHostNameByte(char c);

// True for a non-empty text of host-name bytes only: a name that a resolver answer or the machine
// gives may be used as a host name.
bool LIsHostNameText(const char* text);
