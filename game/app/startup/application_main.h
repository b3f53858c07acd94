#pragma once
// The game program from its entry to the end of the main loop.

// The main body: the writable folder, the start-up configuration, the window and its title, full
// screen, the input devices, then the engine's main loop. Answers the exit code.
int application_main();

// The process entry: parses the command line, installs the crash guard and runs the main body.
// (A copy started only to show a crash message does just that.)
int quorvex_program_main(int argument_count, char** arguments);

// The window icon, made by the program: an RGBA image, size by size pixels.
const unsigned char* window_icon_pixels(int* size);
