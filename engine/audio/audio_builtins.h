// The script built-ins of the audio system: thin wrappers that read their
// arguments (int, real, float, string; a bool is an int above 0), call one
// audio operation and store its answer. Under "-noaudio" every wrapper but
// audio_system_is_available, audio_sound_is_playable, audio_stop_recording
// and MCI_command returns undefined at once, reading nothing. The wrappers
// keep no state. Main thread only.
#pragma once

// Registers the audio built-ins in the order of the registration list.
void Audio_RegisterFunctions();
// The end of game preparation: the kind-75 event {"event_type":
// "audio_system_status", "status": "available"}, also under -noaudio.
void Audio_PostSystemStatus();
