#pragma once
// The loopback game server for tests and for the demo: the account verification (HTTP "/login")
// and the game socket, both bound to 127.0.0.1 only.
//
// It answers the verification with a fresh token and its own game address, the login with the
// demo player's record, and every other request with its reply class (echoing the operation
// index, result 0 unless scripted). It records every frame it receives, and can be told over its
// control endpoints ("/control/...", see ControlHelp) to drop connections, refuse new ones,
// delay, fail or swallow replies, and send pushes, unknown ids or malformed frames.
//
// The game side runs on one asio thread; the HTTP side hands every decision to that thread, so
// the server's state has one owner.
#include <cstdint>
#include <memory>
#include <string>

namespace farm_pb {
class userdata;
}

namespace TestServer {

struct Options {
    int httpPort = 18080;      // 0: any free port
    int gamePort = 30000;      // 0: any free port
    double seconds = 600;      // lifetime; the server stops by itself (at most one day)
    std::string fixture;       // the demo player's record (JSON); empty: a small built-in farm
    std::string credential;    // the `pass` the verification expects (empty: an empty pass)
    std::string portFile;      // when set: "http=<port> game=<port>" is written there once bound,
                               // and removed at exit; a file that cannot be written stops the start
    bool quiet = false;        // no log line per frame
};

// Runs until the lifetime ends or Stop() is called from a signal handler; answers the exit code.
int Run(const Options& options);
void Stop();

// The list of control endpoints, printed by --help-control.
const char* ControlHelp();

}  // namespace TestServer
