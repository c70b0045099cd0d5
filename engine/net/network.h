// Networking: the game's sockets and servers, whose arrivals become
// networking events once per step. Networking is not built yet: no socket
// is ever opened, so the step's message pass and the shutdown have nothing
// to do; each reports once that it is not built. Main thread only.
#pragma once

// The step's pass over the messages that arrived since the last step.
void Network_ProcessMessages();
// Shutdown: every socket and server closed.
void Network_Shutdown();
