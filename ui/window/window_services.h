#pragma once
// Opening a web address or a file with the desktop's handler.
//
// Main thread only.

#include <string>

// What LOpenURL would hand to the desktop for the text: an http, https or mailto address (a text
// without a scheme gets "http://" in front, the result cut to 8,193 bytes), or a local file path
// (from "file://" or a text beginning with '/') that names a regular file which is neither
// executable nor a desktop entry. Empty when the text may not be opened: any other scheme, a
// control character, a path that is missing or could run something.
std::string LURLToOpen(const char* text);

// Opens the text (see LURLToOpen) with `xdg-open`, started with an argument vector of exactly the
// program and the address, never through a shell. True when the opener was started.
bool LOpenURL(const char* text);

// The help topics of windows are opened by the application (its help pages); the window layer
// only names them. Without an opener installed a topic opens nothing.
void LSetHelpTopicOpener(void (*opener)(const char* topic));
void LOpenHelpTopic(const char* topic);
