#pragma once

// Runs the program: creates the application object and the tray. Once its event loop
// has ended and the quit has saved, it ends the process itself with the exit status,
// leaving what it built to the system; it returns the status only when it ends before
// that (no display, another program running). Without a display it prints one line
// and fails.
int runNewsdrop(int argc, char** argv);
