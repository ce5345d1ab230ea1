// A process that ends by exit() with screens open, as the fuzz targets end (libFuzzer ends by
// exit()): the whole client put up by the fuzz set-up, the order board open and a visit loading,
// so pages hold subscriptions and coroutines while the statics are destroyed. Run under the
// sanitizer build, a page that touched a destroyed module at exit would end the child with the
// sanitizer's report and code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Utils/CommonUtils.h"
#include "View/OrderBoard.h"
#include "View/SceneLoadingWindow.h"
#include "fuzz/WholeClient.h"

namespace {

constexpr int kNotUp = 3;            // the board or the loading screen was not up before the exit
constexpr int kGameStillThere = 4;  // the pages were still there when the statics began to go

// The board open, then a visit to another farm whose look-up the silent peer never answers:
// the loading screen stays up, listening to the look-up replies.
bool BoardOpenAndVisitLoading() {
    wholeclient::Once();
    wholeclient::Show<OrderBoard>();
    wholeclient::Pass(10);
    CommonUtils::VisitOtherFarm(20001);
    wholeclient::Pass(10);
    const UIPage* loading = UIPage::FindPage(SceneLoadingWindow::kPageName);
    return OrderBoard::IsOpen() && loading && loading->IsOpen();
}

}  // namespace

TEST(WholeClientAtExit, EndsCleanlyByExitWithTheBoardOpenAndAVisitLoading) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(BoardOpenAndVisitLoading() ? 0 : kNotUp), ::testing::ExitedWithCode(0), "");
}

// The set-up ends the game as farm-client ends it, before the statics go: a handler registered
// before the set-up runs after the set-up's own and finds no page left.
TEST(WholeClientAtExit, TheSetUpEndsTheGameBeforeTheStaticsGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] {
                if (UIRoot::IsBuilt()) ::_exit(kGameStillThere);
            });
            std::exit(BoardOpenAndVisitLoading() ? 0 : kNotUp);
        },
        ::testing::ExitedWithCode(0), "");
}
