#pragma once

// Runs the program: creates the application object and the tray, and returns the
// exit code. Without a display it prints one line and fails.
int runNewsdrop(int argc, char** argv);
