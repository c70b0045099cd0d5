// Process start-up: finds the game-data file named by the command line (or
// "data.win" beside the executable) and runs it. Until the data-file loader
// exists, start-up stops after finding the file and reports what it found.
#pragma once

// Runs the engine for this command line; the result is the process exit code.
int Start_Run(int argc, char** argv);
