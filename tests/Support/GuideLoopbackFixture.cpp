/*
 * Prepares record, connection, hook and page classes before the scene is shown, since showing it
 * already runs the farm build; a failed assertion stops the steps after it.
 */
#include "Support/GuideLoopbackFixture.h"

#include "Controller/UIPage.h"
#include "View/MainScene.h"
#include "View/OrderBoard.h"
#include "View/TutorialRewardWindow.h"

void GuideLoopbackFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(LoopbackFarmFixture::SetUp());
    ASSERT_TRUE(testsupport::LoadOwnRecord(kNewPlayer));  // what the server serves
    ASSERT_TRUE(testsupport::ConnectToServer(server));
    MainScene::SetSceneEnterEnd();
    BeforeScene();
    UIPage::RegisterClass<OrderBoard>(OrderBoard::kPageName);
    UIPage::RegisterClass<TutorialRewardWindow>(TutorialRewardWindow::kPageName);
    ASSERT_TRUE(ShowFarmScene());
}
