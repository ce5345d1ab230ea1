#include "ClientStart.h"

#include "platform/PrefsStore.h"

bool StartClient(const ClientOptions& /*options*/) {
    // ---- client start-up ------------------------------------------------------------------
    // The game's start is called from here; the host is ready (environment set, loop idle).
    // ----------------------------------------------------------------------------------------
    return true;
}

void StopClient() { PrefsStore::Close(); }
