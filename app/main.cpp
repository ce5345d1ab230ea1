// farm-client: sets the environment from the options, starts the client and runs the host
// loop on the real clock until the given time has passed or SIGINT / SIGTERM arrives.
#include <CLI/CLI.hpp>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ClientOptions.h"
#include "ClientStart.h"
#include "ScreenOpener.h"
#include "platform/AppEnvironment.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

#ifndef FARM_DEFAULT_ASSETS_DIR
// Used when the build does not define the folder; being relative, it depends on the directory the
// client is started from.
#define FARM_DEFAULT_ASSETS_DIR "assets"
#endif

namespace {

std::atomic<bool> g_stop{false};
// A signal can interrupt the thread at any point; an atomic built on a lock could then deadlock in
// the handler, so a platform without a lock-free one must fail to compile.
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

// Does nothing but set the flag, since few calls are allowed inside a signal handler. The flag
// goes to HostLoop::Run, and main does the closing once that returns.
extern "C" void OnStopSignal(int) { g_stop.store(true); }

void InstallStopHandlers() {
    // The braces zero the whole struct, so no sa_flags are set and a blocking system call may be
    // interrupted instead of restarted.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The per-user data folder when neither the option nor FARM_DATA_DIR names one.
std::string DefaultDataDir() {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset. XDG_DATA_HOME=/x gives /x/farm-client;
    // with only HOME=/home/u the result is /home/u/.local/share/farm-client.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "farm-client").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "farm-client").string();
    // With neither variable, a folder relative to the working directory is the last resort.
    return "data";
}

// Lays three sources over each other: the defaults, the environment, then the options. A problem
// with the environment is reported through error, and main refuses to start when that text is not
// empty.
AppEnvironment::Settings SettingsFrom(const ClientOptions& o, std::string* error) {
    AppEnvironment::Settings defaults;
    defaults.assetsDir = FARM_DEFAULT_ASSETS_DIR;
    defaults.dataDir = DefaultDataDir();
    // The environment first, then what the command line says explicitly.
    AppEnvironment::Settings s = AppEnvironment::FromEnvironment(defaults, error);
    // The flags can only switch a mode on: leaving out --debug does not undo a debug setting that
    // came from the environment.
    s.isDebug = s.isDebug || o.debug;
    s.isMobile = s.isMobile || o.mobile;
    s.isEditor = s.isEditor || o.editor;
    // Empty means the option was not given, so an option cannot blank out a folder or language set
    // earlier.
    if (!o.assetsDir.empty()) s.assetsDir = o.assetsDir;
    if (!o.dataDir.empty()) s.dataDir = o.dataDir;
    if (!o.language.empty()) s.deviceLanguage = o.language;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    ClientOptions options;
    CLI::App app{"Farm game client"};
    app.add_option("--login", options.loginUrl, "account-verification endpoint (URL)");
    app.add_option("--account", options.accountId, "account id to log in with");
    app.add_flag("--debug", options.debug, "debug mode: load assets at once from BundleData/");
    app.add_flag("--mobile", options.mobile, "behave as on a phone");
    app.add_flag("--editor", options.editor, "behave as in the editor");
    app.add_option("--assets", options.assetsDir, "assets folder (default: the source tree's assets)");
    app.add_option("--data", options.dataDir, "user data folder (key-value store)");
    app.add_option("--language", options.language, "device language name, e.g. English");
    app.add_option("--seconds", options.seconds, "seconds to run; 0 runs until stopped")
        ->check(CLI::Validator(
            [](std::string& v) {
                // CLI::Range lets NaN through (every comparison with it is false).
                const double d = std::strtod(v.c_str(), nullptr);
                // CLI11 takes an empty string as a pass and any other text as the error to show.
                return std::isfinite(d) ? std::string() : "not a finite number: " + v;
            },
            "FINITE"))
        ->check(CLI::Range(0.0, 1.0e7));
    std::string screens;
    for (const auto& n : ScreenOpener::Names()) screens += (screens.empty() ? "" : ", ") + n;
    app.add_option("--open", options.open, "with --debug: a screen to open once the farm is on screen (repeatable): " + screens)
        ->check(CLI::IsMember(ScreenOpener::Names()));
    // Returns from main here on a bad option or on --help, before the environment is set or a
    // handler installed.
    CLI11_PARSE(app, argc, argv);

    std::string envError;
    AppEnvironment::Set(SettingsFrom(options, &envError));
    if (!envError.empty()) {
        PlatformLog::Write(PlatformLog::Level::Error, "farm-client: " + envError);
        return EXIT_FAILURE;
    }
    // Installed ahead of StartClient so that a signal during start-up sets the flag; the default
    // action would end the process without StopClient.
    InstallStopHandlers();

    if (!StartClient(options)) {  // it has said why
        StopClient();
        return EXIT_FAILURE;
    }
    if (!options.open.empty()) {
        if (AppEnvironment::Get().isDebug)
            ScreenOpener::Start(options.open);
        else
            PlatformLog::Write(PlatformLog::Level::Warn, "farm-client: --open is for debug runs only; no screen is opened");
    }
    PlatformLog::Write(PlatformLog::Level::Info, "farm-client: running");
    HostLoop::Run(options.seconds, g_stop);
    StopClient();
    PlatformLog::Write(PlatformLog::Level::Info,
                       g_stop.load() ? "farm-client: stopped by signal" : "farm-client: time is up");
    return EXIT_SUCCESS;
}
