#pragma once
// Syntax check of one e-mail address, shared by the list check of the text helpers and by the
// mail transport. Pure function of its argument; any thread may call it.

// True when text is one e-mail address: at most 320 bytes; a local part before the first '@' of
// 1 to 64 characters (ASCII letters, digits, '.' and the atom characters ! # $ % & ' * + - / = ?
// ^ _ ` { | } ~), neither starting nor ending with '.' and without ".."; and a domain after the
// '@' of 1 to 255 characters (ASCII letters, digits, '-' and '.'), starting and ending with a
// letter or digit, holding at least one '.' and no "..". Null, or a text without '@', is not an
// address.
bool LIsValidEmailAddress(const char* text);
