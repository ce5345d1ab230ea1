/*
 * Runs a table of FARM_DEBUG values through AppEnvironment::FromEnvironment and checks both the
 * resulting debug flag and whether an error text came back. A refused value must give an error and
 * leave the flag false.
 */
#include "platform/AppEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(AppEnvironment, FarmDebugTakesYesOrNoWordsAndRefusesAnythingElse) {
    struct Case {
        const char* value;
        bool debug;
        bool refused;
    } cases[] = {
        {"1", true, false},    {"0", false, false},   {"true", true, false}, {"False", false, false},
        {"YES", true, false},  {"no", false, false},  {"on", true, false},   {"off", false, false},
        {"false ", false, true}, {"2", false, true},  {"maybe", false, true},
    };
    for (const auto& c : cases) {
        setenv("FARM_DEBUG", c.value, 1);
        std::string error;
        AppEnvironment::Settings defaults;
        const auto s = AppEnvironment::FromEnvironment(defaults, &error);
        EXPECT_EQ(s.isDebug, c.debug) << c.value;
        EXPECT_EQ(!error.empty(), c.refused) << c.value;
        if (c.refused) {
            // The quotes around the value make the trailing space of "false " visible in the
            // message.
            EXPECT_NE(error.find(std::string("\"") + c.value + "\""), std::string::npos) << error;
        }
    }
    unsetenv("FARM_DEBUG");
}

}  // namespace
