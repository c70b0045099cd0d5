// The platform's services: the script callbacks the platform queues for the
// asynchronous pump (achievements, social, cloud) and the platform pause
// event raised when the game window loses the focus. They are not built
// yet: nothing is ever queued and no pause event exists, so each call has
// nothing to do after reporting once that it is not built. Main thread only.
#pragma once

// The queued script callbacks, run at the start of the asynchronous pump.
void PlatformServices_RunScriptCallbacks();
// The platform's pause notice, when the game window is deactivated.
void PlatformServices_RequestPause();
// Shutdown: every service disconnected.
void PlatformServices_Shutdown();
