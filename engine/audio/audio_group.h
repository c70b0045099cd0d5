// Audio groups: sets of sounds loaded from their own files on a load
// thread. Not built yet: every sound belongs to the one loaded group and
// each routine reports once that it is not built. Main thread only.
#pragma once

// The audio tick's group pass: finished loads post their events, groups
// waiting to unload are released once idle.
void AudioGroup_Update();
