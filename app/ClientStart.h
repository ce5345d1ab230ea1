#pragma once
// The client's start-up and shut-down, called by main around the host loop. StartClient is
// where the game's own start (its main entry and first initialisation) is called from; it
// runs once AppEnvironment has been set from the options.
#include "ClientOptions.h"

// Returns false when the client cannot start; main then exits with a failure.
bool StartClient(const ClientOptions& options);
// Runs after the loop has stopped: saves and closes what StartClient opened.
void StopClient();
