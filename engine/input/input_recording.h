// Input recording and replay: each step's input written to a file, or read
// back from one in place of the devices. Recording is not built yet: no
// replay ever runs (the devices are polled) and nothing is written; each
// routine reports once that it is not built. Main thread only.
#pragma once

// True when a recorded frame replaced this step's poll.
bool InputRecording_ReplayFrame();
// After the step's input update, while recording.
void InputRecording_RecordFrame();
