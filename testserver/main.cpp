// farm-testserver: the loopback game server for the tests and the demo run.
#include <CLI/CLI.hpp>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "GameServer.h"

namespace {
// Runs inside a signal handler, so Stop is limited to what is allowed there.
void OnSignal(int) { TestServer::Stop(); }
}  // namespace

int main(int argc, char** argv) {
    TestServer::Options o;
    bool helpControl = false;
    CLI::App app{"Loopback game server (127.0.0.1 only): account verification and game socket"};
    app.add_option("--http-port", o.httpPort, "verification and control port (0: any free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--game-port", o.gamePort, "game socket port (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--seconds", o.seconds, "lifetime in seconds (at most a day); the server stops by itself")
        ->check(CLI::Validator(
            [](std::string& v) {
                // An empty answer means the value is accepted. strtod reads "inf" and "nan" as
                // numbers and turns 1e999 into infinity, so all three have to be caught by
                // isfinite.
                const double d = std::strtod(v.c_str(), nullptr);
                return std::isfinite(d) ? std::string() : "not a finite number: " + v;
            },
            "FINITE"));
    app.add_option("--fixture", o.fixture, "the demo player's record as JSON");
    app.add_option("--port-file", o.portFile, "write the bound ports to this file (removed at exit)");
    app.add_flag("--quiet", o.quiet, "no log line per received frame");
    app.add_flag("--help-control", helpControl, "list the control endpoints");
    app.footer("The verification expects in `pass` the value of the environment variable FARM_LOGIN_PASS "
               "(empty when unset).");
    // Returns from main on a parse error and also after `--help`, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    // Answered before any handler is installed or server started.
    if (helpControl) {
        std::cout << TestServer::ControlHelp();
        return 0;
    }
    // getenv gives null for an unset variable; the default credential then stays.
    if (const char* pass = std::getenv("FARM_LOGIN_PASS")) o.credential = pass;
    // Installed before Run, which holds the program until the server ends, so that an interrupt
    // can stop it.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return TestServer::Run(o);
}
