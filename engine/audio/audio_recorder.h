// Recording: recorders that capture from an input device into script
// buffers. Not built yet: nothing records and each routine reports once
// that it is not built. Main thread only.
#pragma once

// The audio tick's recorder pass: polls every recording recorder.
void AudioRecorder_TickAll();
