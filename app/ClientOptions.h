#pragma once
// What the executable was started with. Later start-up steps read their settings from here,
// so a new option is one field here and one line in the parser.
#include <string>
#include <vector>

struct ClientOptions {
    std::string loginUrl;    // the account-verification endpoint
    std::string accountId;   // the account to log in with (empty: the client asks)
    bool debug = false;      // assets load at once from the local "BundleData/" folder
    bool mobile = false;
    bool editor = false;
    std::string assetsDir;   // where bundles and "BundleData/" are
    std::string dataDir;     // the user's data folder (key-value store)
    std::string language;    // the device language name (empty: from the environment)
    double seconds = 0;      // how long to run; 0 runs until SIGINT or SIGTERM
    std::vector<std::string> open;  // screens to open once the farm is on screen (debug runs)
};
